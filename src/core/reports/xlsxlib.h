#pragma once

#include <xlsxwriter.h>

namespace mv {

// The calls of the spreadsheet library the Excel export makes, found in the library at the first
// export. The program does not link it: with the cryptography library it brings, that is some
// twenty thousand relocations every start would pay for a till that may never export.
struct XlsxLib
{
    decltype(&workbook_new_opt) workbookNew = nullptr;
    decltype(&lxw_workbook_free) workbookFree = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&lxw_strerror) strerror = nullptr;
    decltype(&worksheet_freeze_panes) freezePanes = nullptr;
    decltype(&worksheet_insert_image_buffer) insertImageBuffer = nullptr;
    decltype(&worksheet_merge_range) mergeRange = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&format_set_align) setAlign = nullptr;
    decltype(&format_set_bg_color) setBgColor = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&format_set_border) setBorder = nullptr;
    decltype(&format_set_num_format) setNumFormat = nullptr;
    decltype(&format_set_top) setTop = nullptr;
};

// The calls, or null when the library cannot be loaded (not installed on this machine).
const XlsxLib *Xlsx();

} // namespace mv
