/*
 * Loads the spreadsheet library at run time and resolves every function the export calls into one
 * static table. The load happens at the first call only, through a function-local static whose
 * lambda runs once. The result is null if the library or any one function is missing.
 */
#include "core/reports/xlsxlib.h"

#include "core/data/dynamiclib.h"

namespace mv {

const XlsxLib *Xlsx()
{
    static const XlsxLib *const lib = []() -> const XlsxLib * {
        // RTLD_NOW resolves everything at load time, and RTLD_LOCAL keeps the library's symbols
        // from being used to resolve other libraries.
        void *library = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        // The table is static so the returned pointer stays valid after the lambda returns.
        static XlsxLib x;
        // The && chain stops at the first missing symbol.
        const bool all =
            FindSymbol(library, "workbook_new_opt", x.workbookNew)
            && FindSymbol(library, "lxw_workbook_free", x.workbookFree)
            && FindSymbol(library, "workbook_add_worksheet", x.addWorksheet)
            && FindSymbol(library, "workbook_add_format", x.addFormat)
            && FindSymbol(library, "workbook_close", x.close)
            && FindSymbol(library, "lxw_strerror", x.strerror)
            && FindSymbol(library, "worksheet_freeze_panes", x.freezePanes)
            && FindSymbol(library, "worksheet_insert_image_buffer", x.insertImageBuffer)
            && FindSymbol(library, "worksheet_merge_range", x.mergeRange)
            && FindSymbol(library, "worksheet_set_column", x.setColumn)
            && FindSymbol(library, "worksheet_write_number", x.writeNumber)
            && FindSymbol(library, "worksheet_write_string", x.writeString)
            && FindSymbol(library, "format_set_align", x.setAlign)
            && FindSymbol(library, "format_set_bg_color", x.setBgColor)
            && FindSymbol(library, "format_set_bold", x.setBold)
            && FindSymbol(library, "format_set_border", x.setBorder)
            && FindSymbol(library, "format_set_num_format", x.setNumFormat)
            && FindSymbol(library, "format_set_top", x.setTop);
        // Callers get either a table with every pointer set, or null.
        return all ? &x : nullptr;
    }();
    return lib;
}

} // namespace mv
