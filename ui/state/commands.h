#pragma once
// The commands of the main window's menus, buttons and table: one
// identifier each, shared by a menu item and the button that does the same.
#include <windows.h>

namespace ravel {

enum Command : UINT {
  cmdScan = 1001,     // "开始扫描", its button and F5
  cmdSmartClean,      // "智能清理"
  cmdClean,           // "开始清理"
  cmdStaging,         // "暂存区"
  cmdOpenDataDir,     // "打开数据文件夹"
  cmdExit,            // "退出"
  cmdAutoStart,       // "开机自启动"
  cmdTray,            // "最小化到系统托盘"
  cmdConfirm,         // "清理前确认"
  cmdRecent,          // "跳过最近 24 小时文件"
  cmdPurge,           // "暂存区到期自动清理"
  cmdClearHistory,    // "清除清理记录"
  cmdHelp,            // "使用说明"
  cmdAbout,           // "关于 Ravelmoss"
  cmdCleanRow,        // "清理此项", and activating a row
  cmdOpenRowLocation, // "打开文件位置"
  cmdShowWindow,      // the tray icon's "打开 Ravelmoss"
  cmdSchedule,        // "定期清理…"
  cmdImportRules,     // "导入清理规则（winapp2.ini）…"
  cmdExclusions,      // "排除的位置…"
  cmdPreviewRow,      // "查看文件…", and Ctrl+Enter on a row
};

}  // namespace ravel
