#include "moduleregistry.h"

namespace orl {

ModuleRegistry &ModuleRegistry::instance()
{
    static ModuleRegistry registry;
    return registry;
}

void ModuleRegistry::add(const QString &windowName, Factory factory)
{
    m_factories[windowName] = std::move(factory);
}

void ModuleRegistry::remove(const QString &windowName)
{
    m_factories.erase(windowName);
}

bool ModuleRegistry::has(const QString &windowName) const
{
    return !windowName.isEmpty() && m_factories.count(windowName) > 0;
}

QWidget *ModuleRegistry::create(const QString &windowName, QWidget *parent) const
{
    const auto it = m_factories.find(windowName);
    return it == m_factories.end() ? nullptr : it->second(parent);
}

QStringList ModuleRegistry::names() const
{
    QStringList out;
    for (const auto &entry : m_factories)
        out << entry.first;
    return out;
}

namespace {

FavouriteHandler s_favourite;
PhrasePicker s_phrase;
AddressPicker s_address;

} // namespace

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

void setAddressPicker(AddressPicker picker)
{
    s_address = std::move(picker);
}

const AddressPicker &addressPicker()
{
    return s_address;
}

} // namespace orl
