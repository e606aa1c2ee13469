#pragma once

class QCoreApplication;

namespace mv {

// Makes Qt's own texts Chinese: the standard buttons of message boxes (确定, 取消, 是, 否) and the
// file and print dialogs. Loads qtbase_zh_CN from Qt's translations folder; the translator
// belongs to `app`. Returns false when the translation is not installed (the texts stay English).
bool InstallQtTranslations(QCoreApplication &app);

} // namespace mv
