/*
 * Holds the fixed table that ties MIME types to content types, file extensions and default
 * actions, and answers lookups from it. BuiltInViewers exposes the rows themselves, while the two
 * conversion functions scan them from the top and take the first match. The order of rows
 * therefore decides which MIME name stands for a content type. Nothing here changes at run time,
 * so views into the table stay valid as long as the program runs.
 */
#include "url/viewers/built_in_viewers.h"

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

using enum ContentType;

// The first row of a content type supplies its MIME name, so a new alias belongs below the
// existing rows of its type. Putting "image/jpg" above "image/jpeg", for example, would change
// what Jpeg converts to. Extensions form one comma-separated list without dots or spaces, and a
// row that leaves out its last fields gets the defaults of BuiltInViewer.
constexpr BuiltInViewer kViewers[] = {
    {"text/html", Html, "html,htm,shtml"},
    {"application/vnd.wap.xhtml+xml", Html},
    {"text/xml", Xml, "xml"},
    {"application/xml", Xml},
    {"application/xhtml+xml", Xml, "xhtml,xht,xhtm"},
    {"application/vnd.wap.wbxml", Xml, "wbxml"},
    {"application/rss+xml", Xml, "rss"},
    {"application/atom+xml", Xml, "atom"},
    {"application/rdf+xml", Xml, "rdf"},
    {"application/xslt+xml", Xml, "xsl,xslt"},
    {"text/xsl", Xml},
    {"application/mathml+xml", Xml, "mml"},
    {"application/vnd.torvi.tmf+xml", Xml},
    {"image/svg+xml", Svg, "svg"},
    {"image/svg-xml", Svg},
    {"image/vnd.adobe.svg+xml", Svg},
    {"text/vnd.wap.wml", Wml, "wml"},
    {"text/wml", Wml},
    {"application/vnd.wap.wmlc", Wml, "wmlc"},
    {"text/plain", Text, "txt,text,log,ini,md"},
    {"application/json", Text, "json"},
    {"text/css", Css, "css"},
    {"application/x-javascript", Script, "js"},
    {"application/javascript", Script},
    {"text/javascript", Script},
    {"application/ecmascript", Script},
    {"text/ecmascript", Script},
    {"application/x-ns-proxy-autoconfig", ProxyConfig, "pac"},
    {"image/gif", Gif, "gif"},
    {"image/jpeg", Jpeg, "jpg,jpeg,jpe"},
    {"image/jpg", Jpeg},
    {"image/pjpeg", Jpeg},
    {"image/png", Png, "png"},
    {"image/x-png", Png},
    {"image/bmp", Bmp, "bmp"},
    {"image/x-windows-bmp", Bmp},
    {"image/x-ms-bmp", Bmp},
    {"image/x-icon", Icon, "ico"},
    {"image/vnd.microsoft.icon", Icon},
    {"image/vnd.wap.wbmp", Wbmp, "wbmp"},
    {"image/x-xbitmap", Xbm, "xbm", ViewerAction::Ask},
    {"image/x-targa", Tga, "tga", ViewerAction::Ask},
    {"audio/wav", Wav, "wav"},
    {"audio/x-wav", Wav},
    {"audio/midi", Midi, "mid,midi"},
    {"audio/mid", Midi},
    {"audio/x-mid", Midi},
    {"audio/x-midi", Midi},
    {"multipart/x-mixed-replace", Multipart},
    {"multipart/mixed", Multipart},
    {"message/rfc822", Mime, "eml"},
    {"application/mime", Mime, "mime"},
    {"multipart/related", Mime, "mht,mhtml"},
    {"application/x-x509-user-cert", UserCertificate, "usr"},
    {"application/x-x509-ca-cert", CaCertificate, "crt,cer,der"},
    {"application/x-pem-file", PemFile, "pem"},
    {"application/x-pkcs12", Pkcs12, "p12,pfx"},
    {"application/internet-shortcut", InternetShortcut, "url"},
    {"text/vnd.sun.j2me.app-descriptor", JavaDescriptor, "jad", ViewerAction::OpenWithDevice},
    {"application/vnd.oma.dd+xml", OmaDownloadDescriptor, "dd"},
    {"application/vnd.oma.drm.message", OmaDrm, "dm"},
    {"application/vnd.oma.drm.rights+xml", OmaDrm, "dr"},
    {"application/vnd.oma.drm.rights+wbxml", OmaDrm, "drc"},
    {"application/vnd.oma.drm.content", OmaDrm, "dcf"},
    {"application/x-torvi-configuration-siteprefs", SitePreferences},
    {"application/java-archive", Other, "jar", ViewerAction::OpenWithDevice},
    {"application/octet-stream", Other, "", ViewerAction::Ask},
    {"application/pdf", Other, "pdf", ViewerAction::Ask},
    {"application/zip", Other, "zip", ViewerAction::Ask},
    {"application/widget", Other, "wgt", ViewerAction::Ask},
    {"application/x-gzip", Other, "gz,tgz", ViewerAction::Ask},
    {"application/x-tar", Other, "tar", ViewerAction::Ask},
    {"application/vnd.ms-cab-compressed", Other, "cab", ViewerAction::Ask},
    {"application/x-msdownload", Other, "exe", ViewerAction::Ask},
    {"application/msword", Other, "doc", ViewerAction::Ask},
    {"application/vnd.ms-excel", Other, "xls", ViewerAction::Ask},
    {"application/vnd.ms-powerpoint", Other, "ppt", ViewerAction::Ask},
    {"application/rtf", Other, "rtf", ViewerAction::Ask},
    {"application/x-shockwave-flash", Other, "swf", ViewerAction::Ask},
    {"text/csv", Other, "csv", ViewerAction::Ask},
    {"text/x-vcard", Other, "vcf", ViewerAction::Ask},
    {"text/calendar", Other, "ics", ViewerAction::Ask},
    {"image/tiff", Other, "tif,tiff", ViewerAction::Ask},
    {"image/webp", Other, "webp", ViewerAction::Ask},
    {"audio/mpeg", Other, "mp3", ViewerAction::Ask},
    {"audio/amr", Other, "amr", ViewerAction::Ask},
    {"audio/mp4", Other, "m4a", ViewerAction::Ask},
    {"audio/ogg", Other, "ogg", ViewerAction::Ask},
    {"audio/x-ms-wma", Other, "wma", ViewerAction::Ask},
    {"video/mp4", Other, "mp4", ViewerAction::Ask},
    {"video/3gpp", Other, "3gp", ViewerAction::Ask},
    {"video/mpeg", Other, "mpg,mpeg", ViewerAction::Ask},
    {"video/quicktime", Other, "mov", ViewerAction::Ask},
    {"video/x-ms-wmv", Other, "wmv", ViewerAction::Ask},
    {"video/x-msvideo", Other, "avi", ViewerAction::Ask},
};

}  // namespace

std::span<const BuiltInViewer> BuiltInViewers() { return kViewers; }

// Gives the MIME name of the first row with this type: Script yields "application/x-javascript"
// although four more names follow. Other gives an empty view, because its rows have nothing in
// common and the first would be a wrong answer. The way back can lose detail: "application/json"
// maps to Text, and Text maps to "text/plain".
std::string_view ContentTypeToMimeString(ContentType type) {
  for (const BuiltInViewer& viewer : kViewers)
    if (viewer.content_type == type && type != Other) return viewer.mime_type;
  return {};
}

// Exact rows go before the general rules, so "image/svg+xml" is Svg and "multipart/mixed" is
// Multipart. Only names without a row reach the rules below: "multipart/alternative" becomes Mime,
// "application/soap+xml" becomes Xml, and an empty or unknown name becomes Other. The whole string
// is compared, ignoring case, so parameters must be removed beforehand: "text/html; charset=utf-8"
// would end as Other.
ContentType ContentTypeFromMimeString(std::string_view mime_type) {
  for (const BuiltInViewer& viewer : kViewers)
    if (EqualsIgnoreCase(viewer.mime_type, mime_type)) return viewer.content_type;
  if (StartsWithIgnoreCase(mime_type, "multipart/")) return Mime;
  return EndsWithIgnoreCase(mime_type, "+xml") ? Xml : Other;
}

}  // namespace torvi
