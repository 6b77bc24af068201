// Shows the browser's settings and writes them back when the user presses OK. Nothing is written before: closing
// the page with Cancel leaves every setting as it was.

var settingsUi = null;

// Each field with the preference that it edits.
var settingsFields = [
  { id: "minFontSize", section: "User Prefs", key: "Minimum Font Size", kind: "select" },
  { id: "renderingMode", section: "User Prefs", key: "Rendering mode", kind: "select" },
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

function showField(field) {
  var value = readPreference(field);
  if (value === null) return;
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
    var value = fieldValue(field);
    if (value != readPreference(field)) settingsUi.setPreference(field.section, field.key, value);
  }
  if (document.getElementById("clearHistory").checked) settingsUi.clearHistory();
  if (document.getElementById("clearCache").checked) settingsUi.clearCache();
  if (document.getElementById("clearCookies").checked) settingsUi.clearCookies();
  document.getElementById("state").textContent = "Saved.";
}

function startSettings() {
  settingsUi = window.torvi && torvi.webUi ? torvi.webUi : null;
  if (!settingsUi) {
    document.getElementById("state").textContent = "Settings can only be changed from the browser's menu.";
    return;
  }
  for (var i = 0; i < settingsFields.length; i++) showField(settingsFields[i]);
  settingsUi.addEventListener("ApplySettings", applySettings, false);
}

window.onload = startSettings;
