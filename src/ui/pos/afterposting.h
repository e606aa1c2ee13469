#pragma once

#include <functional>
#include <optional>

#include <QString>

class QWidget;

namespace mv {

class AppContext;
class UserError;
struct PostingResult;

// Runs a posting of the till (checkout, settlement, return). A refusal (UserError) shows its
// text and then calls `refused`, for the window to put the focus where the cashier must correct
// it; a rolled-back posting (PostingFailed) logs its cause and shows its fixed message; any other
// failure is reported as every window reports one. Returns the result of a committed posting.
std::optional<PostingResult> RunPosting(AppContext &ctx,
                                        QWidget *parent,
                                        const std::function<PostingResult()> &post,
                                        const std::function<void(const UserError &)> &refused = {});

// What follows a committed posting, from the posted bill only.
struct AfterPosting
{
    bool showChange = false; // the customer display shows the change (a sale's checkout)
    bool announce = false;   // tendered cash and change are spoken
    bool printReceipt = false;
    // The window's member fields: a return's receipt prints them for a card that finds nobody
    // (on the Usb route).
    QString memberName;
    QString memberPoints;
};

// The steps after the commit: the display, the announcement and the receipt, every figure taken
// from the result and the stored bill. The bill stands whatever happens here: a printer that
// fails is reported in one message that says the bill was posted.
void FinishPosting(AppContext &ctx,
                   QWidget *parent,
                   const PostingResult &result,
                   const AfterPosting &after);

// Prints the receipt of a bill that was just committed (BillReceipt), on the routes the
// settings switch on; a failure is reported as above.
void PrintPostedReceipt(AppContext &ctx, QWidget *parent, qint64 bseqid, const AfterPosting &after);

} // namespace mv
