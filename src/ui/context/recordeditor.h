#pragma once

#include "ui/context/f_base_1.h"

namespace mv {

// The base of the editors of one record. The opening mode (mode()) says whether the editor adds
// or changes; id() is the record a change works on and, once an add is stored, the record it
// added (an editor whose add mode names the owner of the new record says so); saved() tells the
// opener that something was stored, so it reads its list again.
class RecordEditor : public Tt_base_1
{
    Q_OBJECT
public:
    RecordEditor(AppContext &ctx, int mode, qint64 id, QWidget *parent = nullptr)
        : Tt_base_1(ctx, parent)
        , m_id(id)
    {
        setMode(mode);
    }

    qint64 id() const
    {
        return m_id;
    }
    bool saved() const
    {
        return m_saved;
    }

protected:
    void setId(qint64 id)
    {
        m_id = id;
    }
    void markSaved()
    {
        m_saved = true;
    }

private:
    qint64 m_id = 0;
    bool m_saved = false;
};

} // namespace mv
