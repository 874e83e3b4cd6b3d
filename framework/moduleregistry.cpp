#include "moduleregistry.h"

#include <QHash>

namespace orl {

namespace {

QHash<QString, ModuleFactory> &factories()
{
    static QHash<QString, ModuleFactory> map;
    return map;
}

FavouriteHandler s_favourite;
PhrasePicker s_phrase;

} // namespace

void registerModule(const QString &windowName, ModuleFactory factory)
{
    factories().insert(windowName.toLower(), std::move(factory));
}

ModuleFactory findModule(const QString &windowName)
{
    return factories().value(windowName.toLower());
}

bool hasModule(const QString &windowName)
{
    return factories().contains(windowName.toLower());
}

void setFavouriteHandler(FavouriteHandler handler)
{
    s_favourite = std::move(handler);
}

const FavouriteHandler &favouriteHandler()
{
    return s_favourite;
}

void setPhrasePicker(PhrasePicker picker)
{
    s_phrase = std::move(picker);
}

const PhrasePicker &phrasePicker()
{
    return s_phrase;
}

} // namespace orl
