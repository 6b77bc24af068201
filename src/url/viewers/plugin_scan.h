#pragma once

namespace torvi {

class ViewerManager;

/// Offers `viewers` the libraries of the plug-in folder that announce themselves in their version resources: in the
/// block for U.S. English, "ProductName", "FileDescription" and, with one item for each type and "|" between them,
/// "MIMEType", "FileExtents" and "FileOpenName".
void PluginDllScan(ViewerManager& viewers);

}  // namespace torvi
