#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "ui/context/filechooser.h"
#include "ui/context/prompt.h"

namespace mv::test {

// Stands in for the message boxes: each expected prompt is listed in turn with its answer. An
// unexpected prompt, or a different caption or text, fails the test; so does an expectation
// left unused when the object is destroyed.
class ScriptedPrompt : public Prompt
{
public:
    enum class Kind { Info, Warning, Error, Question };
    struct Expected
    {
        Kind kind;
        QString caption;
        QString text;
        Answer answer = Answer::Yes;
    };

    ~ScriptedPrompt() override;

    ScriptedPrompt &
    expect(Kind kind, const QString &caption, const QString &text, Answer answer = Answer::Yes);
    // Any message (kind and caption too) is accepted and recorded; useful when only the text
    // matters.
    void info(QWidget *, const QString &caption, const QString &text) override;
    void warning(QWidget *, const QString &caption, const QString &text) override;
    void error(QWidget *, const QString &caption, const QString &text) override;
    Answer question(QWidget *, const QString &caption, const QString &text, Buttons) override;

    bool done() const
    {
        return m_expected.isEmpty();
    }
    // Every prompt shown so far, as "caption|text".
    const QStringList &shown() const
    {
        return m_shown;
    }

private:
    Answer take(Kind kind, const QString &caption, const QString &text);
    QList<Expected> m_expected;
    QStringList m_shown;
};

// Answers file dialogs with scripted paths, in turn; an empty path means "cancelled".
class ScriptedFileChooser : public FileChooser
{
public:
    ~ScriptedFileChooser() override;
    ScriptedFileChooser &answer(const QString &path, const QString &selectedFilter = {});
    QString
    openFile(QWidget *, const QString &caption, const QString &, const QString &filter) override;
    QString saveFile(QWidget *,
                     const QString &caption,
                     const QString &,
                     const QString &filter,
                     QString *selectedFilter) override;
    QString folder(QWidget *, const QString &caption, const QString &) override;

    // The captions and filters the dialogs were opened with.
    QStringList captions;
    QStringList filters;

private:
    QString next(QString *selectedFilter);
    QList<std::pair<QString, QString>> m_answers;
};

} // namespace mv::test
