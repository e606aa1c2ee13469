#pragma once

class QWidget;

namespace mv {

class AppContext;
struct ReceiptInput;

// Prints the receipt of a bill that was just committed, on the routes the settings switch on.
// The bill stands whatever happens here: a printer that fails is reported in one message that
// says the bill was posted. The shop's name is filled in here (ShopUnitName).
void PrintPostedReceipt(AppContext &ctx, QWidget *parent, const ReceiptInput &in);

} // namespace mv
