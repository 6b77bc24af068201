// Shows the browser's settings and writes them back when the user presses OK. Nothing is written before: closing
// the page with Cancel leaves every setting as it was.

var settingsUi = null;

// Each field with the preference that it edits. While this page is open the preference of the minimum font size holds
// the size that the page itself is drawn with, so the size that the user chose is asked of the browser instead.
var settingsFields = [
  { id: "minFontSize", section: "User Prefs", key: "Minimum Font Size", kind: "select", request: "getMinFontsize" },
  // The display mode shown is that of the tab the page was opened from; one chosen here is given to every tab, also
  // when the preference held it already.
  { id: "renderingMode", section: "User Prefs", key: "Rendering mode", kind: "select", request: "getRenderingMode",
    write: "setRenderingMode" },
  { id: "limitParagraphWidth", section: "User Prefs", key: "Limit Paragraph Width", kind: "check" },
  { id: "autoFullscreen", section: "User Prefs", key: "Auto Fullscreen", kind: "check" },
  { id: "scripting", section: "Extensions", key: "Scripting", kind: "check" },
  { id: "homeUrl", section: "User Prefs", key: "Home URL", kind: "text" },
  { id: "urlType", section: "User Prefs", key: "URL Type", kind: "radio" }
];

function readPreference(field) {
  var value = settingsUi.getPreference(field.section, field.key);
  return value === undefined ? null : String(value);
}

// A select shows the value it has, or gains an option for one it lacks, so that the page never shows another value
// than the one that is kept.
function showSelect(select, value) {
  for (var i = 0; i < select.options.length; i++) {
    if (select.options[i].value == value) {
      select.selectedIndex = i;
      return;
    }
  }
  var option = document.createElement("option");
  option.value = value;
  option.text = value;
  select.appendChild(option);
  select.selectedIndex = select.options.length - 1;
}

// Shows the value and remembers it: OK writes only what differs from what the page showed.
function showValue(field, value) {
  field.shown = value;
  if (field.kind == "select") {
    showSelect(document.getElementById(field.id), value);
  } else if (field.kind == "check") {
    document.getElementById(field.id).checked = value != "0";
  } else if (field.kind == "text") {
    document.getElementById(field.id).value = value;
  } else if (field.kind == "radio") {
    var given = value != "0";
    document.getElementById("urlTypeGiven").checked = given;
    document.getElementById("urlTypeStart").checked = !given;
  }
}

function showField(field) {
  field.shown = null;
  if (field.request) return ask(field.request, "");
  var value = readPreference(field);
  if (value !== null) showValue(field, value);
}

function onFieldReply(field) {
  return function(event) { showValue(field, String(event.value)); };
}

function fieldValue(field) {
  if (field.kind == "select") {
    var select = document.getElementById(field.id);
    return select.options[select.selectedIndex].value;
  }
  if (field.kind == "check") return document.getElementById(field.id).checked ? "1" : "0";
  if (field.kind == "text") return document.getElementById(field.id).value;
  return document.getElementById("urlTypeGiven").checked ? "1" : "0";
}

function applySettings() {
  for (var i = 0; i < settingsFields.length; i++) {
    var field = settingsFields[i];
    if (field.shown === null) continue;
    var value = fieldValue(field);
    if (value == field.shown) continue;
    if (field.write) ask(field.write, value);
    else settingsUi.setPreference(field.section, field.key, value);
  }
  if (document.getElementById("clearHistory").checked) settingsUi.clearHistory();
  if (document.getElementById("clearCache").checked) settingsUi.clearCache();
  if (document.getElementById("clearCookies").checked || cookieDeletions.all) {
    settingsUi.clearCookies();
  } else {
    for (var i = 0; i < cookieDeletions.one.length; i++) ask("deleteCookie", cookieDeletions.one[i]);
  }
  document.getElementById("state").textContent = "Saved.";
}

// The certificate and cookie managers. They ask the device side through setUiString and hear its answers as
// events; every field of an answer comes encoded as in an address, so that no separator can appear inside one.

var entrySeparator = "[$]";
var fieldSeparator = "[|]";

function showView(name, title) {
  var views = ["settingsView", "certificatesView", "certificateView", "cookiesView"];
  for (var i = 0; i < views.length; i++)
    document.getElementById(views[i]).style.display = views[i] == name ? "block" : "none";
  document.title = title;
  // Once the view has been laid out: before, the page still has the old view's height.
  setTimeout(function() { window.scrollTo(0, 0); }, 0);
}

function showSettings() {
  showView("settingsView", "Settings");
}

function ask(request, argument) {
  settingsUi.setUiString(request, argument);
}

function element(tag, className, text) {
  var made = document.createElement(tag);
  if (className) made.className = className;
  if (text) made.textContent = text;
  return made;
}

function entriesOf(text) {
  var entries = [];
  if (text == "") return entries;
  var pieces = text.split(entrySeparator);
  for (var i = 0; i < pieces.length; i++) {
    var fields = pieces[i].split(fieldSeparator);
    for (var j = 0; j < fields.length; j++) fields[j] = decodeURIComponent(fields[j]);
    entries.push(fields);
  }
  return entries;
}

function showCertificates() {
  showView("certificatesView", "Certificates");
  ask("getCertificates", "1");
  ask("getCertificates", "0");
}

function optionBox(label, checked) {
  var line = element("p");
  var box = element("input");
  box.type = "checkbox";
  box.checked = checked;
  var text = element("label");
  text.appendChild(box);
  text.appendChild(document.createTextNode(" " + label));
  line.appendChild(text);
  return { line: line, box: box };
}

function button(label, onclick) {
  var made = element("input");
  made.type = "button";
  made.value = label;
  made.onclick = onclick;
  return made;
}

// Deleting asks once more, so that a slip of the finger loses nothing.
function deleteButton(label, remove) {
  var holder = element("span");
  holder.appendChild(button(label, function() {
    if (holder.childNodes.length > 1) return;
    holder.appendChild(document.createTextNode(" "));
    holder.appendChild(button("Yes, delete it", remove));
  }));
  return holder;
}

// The certificates of each kind as last listed.
var certificates = { "0": [], "1": [] };

function certificateRow(kind, index, fields) {
  var row = element("p");
  row.appendChild(button(fields[0], function() { showCertificate(kind, index); }));
  row.firstChild.className = "entry";
  return row;
}

// One certificate with its details and, for authorities, the two options that the user can change.
function showCertificate(kind, index) {
  var fields = certificates[kind][index];
  if (!fields) return showView("certificatesView", "Certificates");
  document.getElementById("certificateName").textContent = fields[0];
  var facts = document.getElementById("certificateFacts");
  while (facts.firstChild) facts.removeChild(facts.firstChild);
  if (kind == "1") {
    var allow = optionBox("Allow connections to sites using it", fields[6] == "1");
    var warn = optionBox("Warn before using it", fields[7] == "1");
    var keep = function() {
      ask("setCertificateFlags", kind + " " + index + " " + (allow.box.checked ? "1" : "0") + " " +
          (warn.box.checked ? "1" : "0"));
    };
    allow.box.onclick = keep;
    warn.box.onclick = keep;
    facts.appendChild(allow.line);
    facts.appendChild(warn.line);
  }
  if (fields[1]) facts.appendChild(element("p", "fact", "Issued to: " + fields[1]));
  if (fields[2]) facts.appendChild(element("p", "fact", "Issued by: " + fields[2]));
  facts.appendChild(element("p", "fact", "Valid from " + fields[3] + " to " + fields[4]));
  var actions = element("p");
  actions.appendChild(deleteButton("Delete", function() {
    ask("deleteCertificate", kind + " " + index);
    showView("certificatesView", "Certificates");
  }));
  facts.appendChild(actions);
  if (fields[5]) facts.appendChild(element("p", "details", fields[5]));
  showView("certificateView", "Certificate");
}

function onCertificateList(event) {
  var text = event.value;
  var separator = text.indexOf(entrySeparator);
  var kind = separator < 0 ? text : text.substring(0, separator);
  var list = document.getElementById("certificates" + kind);
  if (!list) return;
  certificates[kind] = separator < 0 ? [] : entriesOf(text.substring(separator + entrySeparator.length));
  var entries = certificates[kind];
  while (list.firstChild) list.removeChild(list.firstChild);
  if (entries.length == 0) list.appendChild(element("p", "fact", "There are none."));
  for (var i = 0; i < entries.length; i++) list.appendChild(certificateRow(kind, i, entries[i]));
}

function showCookies() {
  showView("cookiesView", "Cookies");
  ask("getCookies", "");
}

// Like every change on this page, deleting cookies waits for OK, so that Cancel keeps them all. Each cookie is named
// by its server, path and name, as the browser's request takes them; the list gives the path without the "/" that
// starts it, which the root's would be alone.
var cookieDeletions = { all: false, one: [] };

function cookieKey(fields) {
  return encodeURIComponent(fields[0]) + " " + encodeURIComponent("/" + fields[1]) + " " +
         encodeURIComponent(fields[2]);
}

function isCookieDeleted(fields) {
  if (cookieDeletions.all) return true;
  for (var i = 0; i < cookieDeletions.one.length; i++)
    if (cookieDeletions.one[i] == cookieKey(fields)) return true;
  return false;
}

function deleteAllCookies() {
  cookieDeletions.all = true;
  ask("getCookies", "");
}

function cookieItem(fields) {
  var item = element("div", "item");
  item.appendChild(element("h3", "", fields[2]));
  if (fields[3]) item.appendChild(element("p", "fact", "Value: " + fields[3]));
  item.appendChild(element("p", "fact", "Path: /" + fields[1]));
  var expires = Number(fields[4]);
  item.appendChild(element("p", "fact", expires > 0 ? "Expires: " + new Date(expires * 1000).toUTCString()
                                                    : "Expires when the browser closes"));
  var actions = element("p");
  actions.appendChild(button("Delete", function() {
    cookieDeletions.one.push(cookieKey(fields));
    ask("getCookies", "");
  }));
  item.appendChild(actions);
  return item;
}

function onCookieList(event) {
  var list = document.getElementById("cookieList");
  while (list.firstChild) list.removeChild(list.firstChild);
  var stored = entriesOf(event.value);
  var entries = [];
  for (var i = 0; i < stored.length; i++)
    if (!isCookieDeleted(stored[i])) entries.push(stored[i]);
  entries.sort(function(a, b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; });
  document.getElementById("deleteAllCookies").disabled = entries.length == 0;
  var deleted = stored.length - entries.length;
  document.getElementById("cookiesPending").textContent =
      deleted == 0 ? "" : deleted == 1 ? "1 cookie is deleted when you press OK; Cancel keeps it."
                                       : deleted + " cookies are deleted when you press OK; Cancel keeps them.";
  if (entries.length == 0) list.appendChild(element("p", "tip", deleted ? "No other cookies are stored."
                                                                        : "No site has stored cookies."));
  var group = null;
  for (var i = 0; i < entries.length; i++) {
    if (i == 0 || entries[i][0] != entries[i - 1][0]) {
      group = element("div", "group");
      group.appendChild(element("h2", "", entries[i][0]));
      list.appendChild(group);
    }
    group.appendChild(cookieItem(entries[i]));
  }
}

function startSettings() {
  settingsUi = window.torvi && torvi.webUi ? torvi.webUi : null;
  if (!settingsUi) {
    document.getElementById("state").textContent = "Settings can only be changed from the browser's menu.";
    return;
  }
  for (var i = 0; i < settingsFields.length; i++) {
    var field = settingsFields[i];
    if (field.request) settingsUi.addEventListener(field.request + "Event", onFieldReply(field), false);
  }
  for (var i = 0; i < settingsFields.length; i++) showField(settingsFields[i]);
  settingsUi.addEventListener("ApplySettings", applySettings, false);
  settingsUi.addEventListener("certificateListEvent", onCertificateList, false);
  settingsUi.addEventListener("cookieListEvent", onCookieList, false);
}

window.onload = startSettings;
