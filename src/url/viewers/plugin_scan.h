#pragma once

namespace torvi {

class ViewerManager;

/// Offers `viewers` the libraries of the plug-in folder. Each announces itself in a manifest beside it, such as
/// "player.manifest" for "player.dll": an ini file whose section "Version" has the keys "ProductName",
/// "FileDescription" and, with one item for each type and "|" between them, "MIMEType", "FileExtents" and
/// "FileOpenName".
void PluginDllScan(ViewerManager& viewers);

}  // namespace torvi
