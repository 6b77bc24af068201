// There is no VBScript here. The blocks of it that pages use to detect plug-ins are recognised, and the variables that
// they would have set are set from the browser's own lists.
(function (global, engine) {
  function hasFlash(version) {
    var types = navigator.mimeTypes, type = types && types["application/x-shockwave-flash"];
    if (!type || !type.enabledPlugin) return false;
    var description = type.enabledPlugin.description, dot = description.indexOf(".");
    return dot >= 0 && parseInt(description.substring(dot - 1)) >= version;
  }

  // Each gets the match of its pattern, and says whether it could use it.
  var recognisers = [
    "VB1_STRING", function (match) {
      if (match.length != 3) return false;
      global[match[1]] = hasFlash(parseInt(match[2]));
      return true;
    },
    "VB2_STRING", function () {
      global.flashActX = function (version) { return hasFlash(version) ? {} : void 0; };
      return true;
    },
    "VB3_STRING", function () {
      return true;
    },
    "VB4_STRING", function (match) {
      if (match.length != 3) return false;
      global.plugin = false;
      global.dcmaxversion = parseInt(match[1]);
      global.dcminversion = parseInt(match[2]);
      while (dcmaxversion >= dcminversion && !(global.plugin = hasFlash(dcmaxversion))) dcmaxversion--;
      return true;
    },
    "VB5_STRING", function () {
      for (var version = 2; version <= 7; version++) global["flash" + version + "Installed"] = hasFlash(version);
      return true;
    },
    "VB6_STRING", function () {
      for (var i = 0; i < navigator.plugins.length; i++) {
        if (navigator.plugins[i].name.indexOf("RealPlayer") >= 0) global.ssit_RealPresent = 1;
      }
      return true;
    },
    "VB7_STRING", function () {
      for (var version = 2; version <= 7 && hasFlash(version); version++) {
        global.flashed = 1;
        global.flashver = version;
      }
      return true;
    }
  ];

  engine.defineConstant(global, "__Torvi_Internal_VHVBS", 1, function (block) {
    for (var i = 0; i < recognisers.length; i += 2) {
      var match = new RegExp(recognisers[i], "g").exec(block);
      if (match && recognisers[i + 1](match)) return;
    }
    throw "VHVBS";
  });
});
