#pragma once

// Handing links, text and images from a page to the device's other programs. Failures are told to the user.

#include "shell/device/message_composer.h"

namespace torvi {

/// Addressed to the number of a telephone link; any other link, and every link in a mail, is the body.
MessageComposer ComposeForLink(MessageComposer::Kind kind, WideView link);
void SendLink(MessageComposer::Kind kind, WideView link);
void SendTextBySms(WideView text);

// These take the image under the last context menu, whose address is given.
void SendImage(MessageComposer::Kind kind, WideView address);
/// Asks where to.
void SaveImage(WideView address);
void UseImageAsWallpaper(WideView address);
/// Whether the device has a program for that.
bool CanSetWallpaper();

}  // namespace torvi
