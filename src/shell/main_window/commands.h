#pragma once

namespace torvi {

/// What menus, bars and other programs can ask of the main window.
enum class MainCommand {
  ApplySettings = 2463,
  GoTo = 32771,
  Home = 32772,
  BookmarkPage = 32773,
  Stop = 32774,
  Back = 32775,
  Forward = 32776,
  Reload = 32777,
  GoToTop = 32778,
  Transfers = 32783,
  About = 32785,
  NewTab = 32788,
  SmallScreenMode = 32793,
  DesktopMode = 32794,
  SingleColumnMode = 32796,
  Exit = 32811,
  SavePage = 32813,
  ManageBookmarks = 32819,
  Passwords = 32822,
  ViewSource = 32833,
  FillLogin = 32834,
  CloseTab = 32838,
  Help = 32839,
  ToggleFullScreen = 32840,
};

}  // namespace torvi
