// A till taking bookings, for the test of two tills booking the same slots at once.
//
//   booker <data> <till> <go-file> <slots>
//       waits until <go-file> exists, then tries to book stylist 2 for item 1 (30 minutes) at
//       each of <slots> consecutive half hours from 2026-05-04 09:00, in order. Prints how many
//       it took and how many were refused as taken; any other failure exits with 1.
#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>

#include "core/admin/session.h"
#include "core/booking/booking.h"
#include "core/data/datetime.h"
#include "core/data/db.h"

using namespace Qt::StringLiterals;
using namespace mv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: booker <data> <till> <go-file> <slots>\n");
        return 1;
    }
    try {
        Db db;
        db.setTill(args.at(2));
        db.open(args.at(1));
        Session session;
        session.userId = 1;
        const int wanted = args.at(4).toInt();
        while (!QFile::exists(args.at(3)))
            QThread::usleep(200);
        int took = 0;
        int refused = 0;
        const QDateTime first(QDate(2026, 5, 4), QTime(9, 0));
        for (int i = 0; i < wanted; ++i) {
            BookingInput in;
            in.name = args.at(2);
            in.start = DateTimeText(first.addSecs(i * 30 * 60));
            in.lines = {{1, 2, 0, 30, 0}};
            try {
                SaveBooking(db, session, first, in);
                ++took;
            } catch (const BookingClash &) {
                ++refused;
            }
        }
        std::printf("%d %d\n", took, refused);
        return 0;
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
