#pragma once
// Automation: tests and production-line scripts drive the program without a
// person through a Unix stream socket. Each text line is one command; each
// gets one JSON reply line. Commands run on the user-interface thread.
//
//   panels                          loaded panels: handle, name, title, visible
//   controls PANEL                  a panel's controls and menu items
//   get PANEL CONTROL               a control's value
//   set PANEL CONTROL VALUE         sets it (VALUE: the rest of the line; \n \t \\ escapes)
//   press PANEL CONTROL             the control's callback with the commit event, as a click
//                                   (refused for a dimmed or hidden control)
//   menu PANEL ITEM                 a menu item's callback, as chosen from the menu
//   tab PANEL CONTROL PAGE          shows a tab page (by index or by the page's panel name)
//   answer ok [TEXT] | answer cancel   the answer for the next popup
//   popups                          the popups shown so far: kind, title, text
//   quit [CODE]                     ends the event loop
// PANEL is a panel name (CAN_PANEL) or handle, CONTROL a control name or
// number, ITEM a menu item name or number. Replies: {"ok":true,...} or
// {"ok":false,"error":"..."}.
#include <string>

// Runs one command line on the calling (user-interface) thread.
std::string RunAutomationCommand(const std::string& line);

// Listens on a Unix stream socket at path (owner-only permissions; a stale
// socket file left by a crashed run is replaced, any other file is not).
// 0, or a negative UiError with the reason on the debug output.
int StartAutomation(const std::string& path);
// Starts it when DEDID_AUTOMATION names a path; 0 when it is not set.
int StartAutomationFromEnvironment();
void StopAutomation();
