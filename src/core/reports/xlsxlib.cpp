#include "core/reports/xlsxlib.h"

#include <dlfcn.h>

namespace mv {

namespace {

template <typename F> bool Find(void *library, const char *name, F &out)
{
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

} // namespace

const XlsxLib *Xlsx()
{
    static const XlsxLib *const lib = []() -> const XlsxLib * {
        void *library = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static XlsxLib x;
        const bool all = Find(library, "workbook_new_opt", x.workbookNew)
                         && Find(library, "lxw_workbook_free", x.workbookFree)
                         && Find(library, "workbook_add_worksheet", x.addWorksheet)
                         && Find(library, "workbook_add_format", x.addFormat)
                         && Find(library, "workbook_close", x.close)
                         && Find(library, "lxw_strerror", x.strerror)
                         && Find(library, "worksheet_freeze_panes", x.freezePanes)
                         && Find(library, "worksheet_insert_image_buffer", x.insertImageBuffer)
                         && Find(library, "worksheet_merge_range", x.mergeRange)
                         && Find(library, "worksheet_set_column", x.setColumn)
                         && Find(library, "worksheet_write_number", x.writeNumber)
                         && Find(library, "worksheet_write_string", x.writeString)
                         && Find(library, "format_set_align", x.setAlign)
                         && Find(library, "format_set_bg_color", x.setBgColor)
                         && Find(library, "format_set_bold", x.setBold)
                         && Find(library, "format_set_border", x.setBorder)
                         && Find(library, "format_set_num_format", x.setNumFormat)
                         && Find(library, "format_set_top", x.setTop);
        return all ? &x : nullptr;
    }();
    return lib;
}

} // namespace mv
