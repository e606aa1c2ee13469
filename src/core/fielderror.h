#pragma once

#include <QString>

#include "core/usererror.h"

namespace mv {

// A refusal of one box of an editor: which field the operator must correct (the editor's name for
// it, as the core function that checks the input documents) and the text to show. Every editor's
// input is checked in core and refused this way; the window only points at the box.
class FieldError : public UserError
{
public:
    FieldError(QString field, const QString &message)
        : UserError(message)
        , m_field(std::move(field))
    {}
    const QString &field() const noexcept
    {
        return m_field;
    }

private:
    QString m_field;
};

} // namespace mv
