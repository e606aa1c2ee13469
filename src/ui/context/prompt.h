#pragma once

#include <QString>

class QWidget;

namespace mv {

// Every message box and question of the program goes through here, with its exact caption and
// text, so tests can answer them and nothing pops up unannounced.
class Prompt
{
public:
    enum class Answer { Yes, No };
    enum class Buttons { YesNo, OkCancel };

    virtual ~Prompt() = default;
    virtual void info(QWidget *parent, const QString &caption, const QString &text) = 0;
    virtual void warning(QWidget *parent, const QString &caption, const QString &text) = 0;
    virtual void error(QWidget *parent, const QString &caption, const QString &text) = 0;
    // Yes/OK gives Answer::Yes.
    virtual Answer question(QWidget *parent,
                            const QString &caption,
                            const QString &text,
                            Buttons buttons = Buttons::YesNo) = 0;
};

// The real one: modal message boxes.
class MessageBoxPrompt : public Prompt
{
public:
    void info(QWidget *parent, const QString &caption, const QString &text) override;
    void warning(QWidget *parent, const QString &caption, const QString &text) override;
    void error(QWidget *parent, const QString &caption, const QString &text) override;
    Answer question(QWidget *parent,
                    const QString &caption,
                    const QString &text,
                    Buttons buttons) override;
};

} // namespace mv
