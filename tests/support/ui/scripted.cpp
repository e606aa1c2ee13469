#include "scripted.h"

#include <gtest/gtest.h>

namespace mv::test {

namespace {
// Names a kind for failure messages; "?" is reached only for a value outside the four listed
// kinds.
const char *KindName(ScriptedPrompt::Kind k)
{
    switch (k) {
    case ScriptedPrompt::Kind::Info:
        return "info";
    case ScriptedPrompt::Kind::Warning:
        return "warning";
    case ScriptedPrompt::Kind::Error:
        return "error";
    case ScriptedPrompt::Kind::Question:
        return "question";
    }
    return "?";
}
} // namespace

ScriptedPrompt::~ScriptedPrompt()
{
    for (const Expected &e : std::as_const(m_expected))
        ADD_FAILURE() << "expected " << KindName(e.kind)
                      << " never shown: " << e.caption.toStdString() << " | "
                      << e.text.toStdString();
}

ScriptedPrompt &
ScriptedPrompt::expect(Kind kind, const QString &caption, const QString &text, Answer answer)
{
    m_expected.append({kind, caption, text, answer});
    return *this;
}

Prompt::Answer ScriptedPrompt::take(Kind kind, const QString &caption, const QString &text)
{
    // Recorded before any checking, so shown() also lists unexpected prompts.
    m_shown << caption + u'|' + text;
    if (m_expected.isEmpty()) {
        ADD_FAILURE() << "unexpected " << KindName(kind) << ": " << caption.toStdString() << " | "
                      << text.toStdString();
        // An unscripted question is answered No.
        return Answer::No;
    }
    const Expected e = m_expected.takeFirst();
    // Mismatches are non-fatal: the expectation is still used up and its answer returned, so later
    // expectations stay in step.
    EXPECT_EQ(KindName(e.kind), std::string(KindName(kind))) << text.toStdString();
    EXPECT_EQ(e.caption.toStdString(), caption.toStdString());
    EXPECT_EQ(e.text.toStdString(), text.toStdString());
    return e.answer;
}

void ScriptedPrompt::info(QWidget *, const QString &caption, const QString &text)
{
    take(Kind::Info, caption, text);
}

void ScriptedPrompt::warning(QWidget *, const QString &caption, const QString &text)
{
    take(Kind::Warning, caption, text);
}

void ScriptedPrompt::error(QWidget *, const QString &caption, const QString &text)
{
    take(Kind::Error, caption, text);
}

Prompt::Answer
ScriptedPrompt::question(QWidget *, const QString &caption, const QString &text, Buttons)
{
    return take(Kind::Question, caption, text);
}

ScriptedFileChooser::~ScriptedFileChooser()
{
    if (!m_answers.isEmpty())
        ADD_FAILURE() << m_answers.size() << " scripted file answers left unused";
}

ScriptedFileChooser &ScriptedFileChooser::answer(const QString &path, const QString &selectedFilter)
{
    m_answers.append({path, selectedFilter});
    return *this;
}

QString ScriptedFileChooser::next(QString *selectedFilter)
{
    if (m_answers.isEmpty()) {
        // Every caller appends to captions before calling next, so the last caption names the
        // dialog that had no answer.
        ADD_FAILURE() << "unexpected file dialog: " << captions.last().toStdString();
        return {};
    }
    const auto [path, filter] = m_answers.takeFirst();
    // An empty scripted filter leaves the caller's selected filter as it was.
    if (selectedFilter && !filter.isEmpty())
        *selectedFilter = filter;
    return path;
}

QString ScriptedFileChooser::openFile(QWidget *,
                                      const QString &caption,
                                      const QString &,
                                      const QString &filter)
{
    captions << caption;
    filters << filter;
    return next(nullptr);
}

QString ScriptedFileChooser::saveFile(QWidget *,
                                      const QString &caption,
                                      const QString &,
                                      const QString &filter,
                                      QString *selectedFilter)
{
    captions << caption;
    filters << filter;
    return next(selectedFilter);
}

QString ScriptedFileChooser::folder(QWidget *, const QString &caption, const QString &)
{
    captions << caption;
    // An empty filter keeps filters aligned index by index with captions.
    filters << QString();
    return next(nullptr);
}

} // namespace mv::test
