#pragma once
// The codes the options window's controls and menus post to it, and the one the application posts
// after a directory was chosen. Each carries only its code.

#include "platform/support/SupportDefs.h"

constexpr uint32 kMsgBeginOrCancel = 'bbgm';
constexpr uint32 kMsgShowChooser = 'bsdm';
constexpr uint32 kMsgSearchTextCommitted = 'tssm';
constexpr uint32 kMsgSubdirectoriesToggled = 'sdcm';
constexpr uint32 kMsgIgnoreCaseToggled = 'iccm';
constexpr uint32 kMsgLimitScopeToggled = 'lfsm';
constexpr uint32 kMsgSkipFilteredToggled = 'sihm';
constexpr uint32 kMsgRegexToggled = 'recm';
constexpr uint32 kMsgWholeWordToggled = 'wwcm';
constexpr uint32 kMsgDirectoryChosen = 'dcsm';
constexpr uint32 kMsgHistoryPick0 = 'dhm0';  // to 'dhm6', one per history item
constexpr uint32 kMsgHistoryPick6 = 'dhm6';
constexpr uint32 kMsgSelectFile = 'opfm';
constexpr uint32 kMsgBeginFromKeyboard = 'bkbm';  // Ctrl+Return: Begin, never Cancel

constexpr int32 kHistorySize = 7;
