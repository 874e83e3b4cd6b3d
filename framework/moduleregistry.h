#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace orl {

// Module windows by window name, so the launcher opens a module without knowing its class.
using ModuleFactory = std::function<QWidget *(QWidget *parent)>;

void registerModule(const QString &windowName, ModuleFactory factory);
// The factory registered under the name; an empty function when there is none.
ModuleFactory findModule(const QString &windowName);
bool hasModule(const QString &windowName);

// What the main window offers module windows: adding a module to the favourites, and the
// common-phrase picker of data-bound boxes. Unset until the main window provides them.
using FavouriteHandler = std::function<void(const QString &windowName)>;
void setFavouriteHandler(FavouriteHandler handler);
const FavouriteHandler &favouriteHandler();

using PhrasePicker = std::function<std::optional<QString>(QWidget *parent)>;
void setPhrasePicker(PhrasePicker picker);
const PhrasePicker &phrasePicker();

} // namespace orl
