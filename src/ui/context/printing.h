#pragma once

namespace mv {

class PrintModule;

// The print module (the system's print dialog and preview, modules/printmodule.h), loaded at the
// first print; null when it cannot be loaded (the reason is logged).
PrintModule *Printing();

// What the cashier reads when the print module is missing.
inline constexpr char16_t kNoPrintModule[] =
    u"无法打印：缺少打印模块（libmorvique_print.so），请重新安装本程序";

} // namespace mv
