#pragma once

#include "platform/gui/WindowSystem.h"

#include <string>

namespace vq {

class CComboBox;
class CImageList;
class CListCtrl;
class COstrelixApp;
class EventInfo;
class ExplorerInfo;

// The image sets of LoadObjectImages and their sizes.
enum ObjectImageSet : int { kObjectImages = 1, kProtocolImages = 2, kStateImages = 3, kTwoIcons = 4 };
enum ObjectImageSize : int { kSmallImages = 1, kLargeImages = 2 };

// Adds the images of a set to a list the caller made; false, with nothing added, for a set or (for
// the object images) a size it does not know. Magenta is each picture's transparent colour.
bool LoadObjectImages(CImageList& list, int set, int size);
// The tree state-image mask of an object status: configured, OK, warning, fault; 0 for no state.
UINT StatusToStateImage(int status);
// Whether a display offers its optional tab of that code.
bool IsOptionalViewAvailable(int code);
// The four columns of an event list, as shares of the list's width.
void InitEventListColumns(CListCtrl& list);
// The object's events, one row each, with the event as the row's data.
void FillEventList(const ExplorerInfo& object, CListCtrl& list);
// A new device event of the type with its defaults, owned by the device (an edit copy), its owner
// name the device's; answers it.
EventInfo* NewDeviceEvent(ExplorerInfo& device, int type);
// The same for a network interface (an edit copy) and a network event type.
EventInfo* NewNetworkEvent(ExplorerInfo& network, int type);
// The same for a class (an edit copy) and a device event type: what its devices may copy.
EventInfo* NewClassEvent(ExplorerInfo& cfgClass, int type);
// The one form of a database error: the text of the string id, the label and the error text.
void ShowDatabaseError(int stringId, const std::string& error, const std::string& label);
// The text ShowDatabaseError shows.
std::string DatabaseErrorText(int stringId, const std::string& error, const std::string& label);
// "- none -" and every configured class, the first selected.
void FillClassCombo(CComboBox& combo, COstrelixApp& app);
// An empty entry, then "group:level" for every level of the model; the entry whose text is
// `current` is selected, the empty one otherwise.
void FillLogLevelCombo(CComboBox& combo, const std::string& current, COstrelixApp& app);

} // namespace vq
