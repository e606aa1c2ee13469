/*
 * Tests adding, changing, deleting, searching and birthday listing of members on each database
 * engine. Input builds a member input that AddMember accepts, and each test alters it. The Members
 * fixture reads results back through LoadMember, through raw t_member columns or through the card
 * column of a list query. The checks cover how typed text is trimmed and converted, which field is
 * refused with which message, what an update leaves untouched, and that search text is matched
 * literally.
 */
#include <gtest/gtest.h>

#include "core/admin/password.h"
#include "core/data/db.h"
#include "core/members/members.h"
#include "engines.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

const QDate kToday(2026, 5, 1);
// A small byte string accepted as JPEG data, used to check that a photo is stored and read back
// unchanged.
const QByteArray kJpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffd9");

// Sets card, name, level, discount 85 and a birth date, which AddMember accepts; each test changes
// only what it checks.
MemberInput Input(const QString &card, const QString &name)
{
    MemberInput in;
    in.card = card;
    in.name = name;
    in.level = u"金卡"_s;
    in.discount = u"85"_s;
    in.birthDate = QDate(1990, 3, 4);
    return in;
}

struct Members : test::EngineTest
{
    qint64 count()
    {
        return db.scalar(u"select count(*) from t_member"_s).toLongLong();
    }
    QStringList cards(const SqlStatement &st)
    {
        Query q(db, st);
        q.exec();
        QStringList out;
        while (q.next())
            out << q.text(u"card"_s);
        return out;
    }
    // Reads one raw column of the member row, bypassing LoadMember, so stored forms such as the
    // password hash and nulls can be checked; a missing row fails the test.
    QVariant column(qint64 id, const QString &name)
    {
        Query q(db, u"select * from t_member where memberid=:a"_s);
        q.bind(u"a"_s, id);
        EXPECT_TRUE(q.first());
        return q.value(name);
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, Members, test::AllEngines(), test::EngineName);

TEST_P(Members, AddWritesEveryBoxAndTheOpeningBalances)
{
    // Card and name are given with blanks around them to show that both are trimmed on save.
    MemberInput in = Input(u" 8001 "_s, u" 张三 "_s);
    in.sex = u"女"_s;
    in.age = u"36"_s;
    in.idCard = u"110101199003040021"_s;
    in.mobile = u"13800000001"_s;
    in.phone = u"010-1234"_s;
    in.address = u"长安街1号"_s;
    in.remark = u"老客户"_s;
    in.password = in.passwordAgain = u"6688"_s;
    in.stopped = true;
    // Points of 120.456 are stored rounded to two places, 120.46.
    in.points = u"120.456"_s;
    in.wallet = u"500"_s;
    in.uses = u"10"_s;
    in.photoJpeg = kJpeg;
    const qint64 id = AddMember(db, in, kToday);
    EXPECT_EQ(id, 1);

    const auto m = LoadMember(db, id);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->card, u"8001"_s);
    EXPECT_EQ(m->name, u"张三"_s);
    EXPECT_EQ(m->pym, u"zs"_s);
    EXPECT_EQ(m->level, u"金卡"_s);
    EXPECT_DOUBLE_EQ(m->discount, 85);
    EXPECT_EQ(m->sex, u"女"_s);
    EXPECT_EQ(m->age, 36);
    EXPECT_EQ(m->birthDate, QDate(1990, 3, 4));
    EXPECT_EQ(m->idCard, u"110101199003040021"_s);
    EXPECT_EQ(m->mobile, u"13800000001"_s);
    EXPECT_EQ(m->phone, u"010-1234"_s);
    EXPECT_EQ(m->address, u"长安街1号"_s);
    EXPECT_EQ(m->remark, u"老客户"_s);
    EXPECT_TRUE(m->stopped);
    EXPECT_DOUBLE_EQ(m->points, 120.46);
    EXPECT_DOUBLE_EQ(m->wallet, 500);
    EXPECT_EQ(m->uses, 10);
    EXPECT_EQ(m->filedOn, kToday);
    EXPECT_EQ(m->photo.kind, PhotoKind::Jpeg);
    EXPECT_EQ(m->photo.data, kJpeg);
    // The birth date is stored as text with a midnight time.
    EXPECT_EQ(column(id, u"csrq"_s).toString(), u"1990-03-04 00:00:00"_s);

    // The password is never stored as typed.
    const QString stored = column(id, u"xfmm"_s).toString();
    // Neither xfmm nor cfmm holds the typed text, yet the stored value still verifies the right
    // password and rejects one that differs by a digit.
    EXPECT_NE(stored, u"6688"_s);
    EXPECT_NE(column(id, u"cfmm"_s).toString(), u"6688"_s);
    EXPECT_TRUE(MemberPasswordMatches(stored, u"6688"_s));
    EXPECT_FALSE(MemberPasswordMatches(stored, u"6689"_s));
}

TEST_P(Members, AddDrawsTheNextIdAndLeavesEmptyAgeNull)
{
    // Ids 1, 2 and 7 are taken, so the new id is one above the highest, 8, and not the first gap.
    db.exec(u"insert into t_member (memberid, card) values (1, 'a'), (2, 'b'), (7, 'c')"_s);
    const qint64 id = AddMember(db, Input(u"d"_s, u"李四"_s), kToday);
    EXPECT_EQ(id, 8);
    // Input leaves age empty, which is stored as null; giving no photo leaves jpg null.
    EXPECT_TRUE(column(id, u"age"_s).isNull());
    EXPECT_TRUE(column(id, u"jpg"_s).isNull());
    EXPECT_FALSE(LoadMember(db, id)->hasPassword);
    // No password: only an empty entry matches.
    EXPECT_TRUE(MemberPasswordMatches(column(id, u"xfmm"_s).toString(), {}));
    EXPECT_FALSE(MemberPasswordMatches(column(id, u"xfmm"_s).toString(), u"1"_s));
}

TEST_P(Members, AddRefusesBadInputAndWritesNothing)
{
    // Cards 8001 and A001 exist so that the duplicate-card cases have something to clash with.
    AddMember(db, Input(u"8001"_s, u"张三"_s), kToday);
    AddMember(db, Input(u"A001"_s, u"赵六"_s), kToday);
    // Starts from a valid input for a new card and applies one change, so each case fails for one
    // reason only.
    auto with = [](auto change) {
        MemberInput in = Input(u"8002"_s, u"王五"_s);
        change(in);
        return in;
    };
    const struct
    {
        MemberInput input;
        MemberField field;
        QString message;
    } cases[] = {
        {with([](MemberInput &i) {
             i.card = u" "_s;
         }),
         MemberField::Card,
         u"请选择输入会员卡号"_s},
        {with([](MemberInput &i) {
             i.level.clear();
         }),
         MemberField::Level,
         u"请选择输入会员等级名称"_s},
        {with([](MemberInput &i) {
             // The leading blank is trimmed before the duplicate check, so this is card 8001
             // again.
             i.card = u" 8001"_s;
         }),
         MemberField::Card,
         u"系统中存在相同的卡号，请重新输入新卡号"_s},
        // A card typed with Caps Lock on is the same card.
        {with([](MemberInput &i) {
             i.card = u"a001"_s;
         }),
         MemberField::Card,
         u"系统中存在相同的卡号，请重新输入新卡号"_s},
        {with([](MemberInput &i) {
             i.age = u"三十"_s;
         }),
         MemberField::Age,
         u"年龄只能输入整数，请重新输入"_s},
        {with([](MemberInput &i) {
             // Ages must be whole numbers, so 2.5 is refused just like text.
             i.age = u"2.5"_s;
         }),
         MemberField::Age,
         u"年龄只能输入整数，请重新输入"_s},
        {with([](MemberInput &i) {
             i.points = u"1e"_s;
         }),
         MemberField::Points,
         u"可用积分必须是数字，请重新输入"_s},
        {with([](MemberInput &i) {
             i.wallet = u"100元"_s;
         }),
         MemberField::Wallet,
         u"电子钱包金额必须是数字，请重新输入"_s},
        {with([](MemberInput &i) {
             // A negative number of uses gets the same message as a non-integer.
             i.uses = u"-1"_s;
         }),
         MemberField::Uses,
         u"可消费次数只能输入整数，请重新输入"_s},
        {with([](MemberInput &i) {
             i.password = u"1"_s;
             i.passwordAgain = u"2"_s;
         }),
         MemberField::Password,
         u"两次输入的消费密码不一致，请重新输入"_s},
    };
    // Each refusal must raise MemberInputError carrying the message, the field and that field's
    // name; if any case is accepted, the test fails.
    for (const auto &c : cases) {
        try {
            AddMember(db, c.input, kToday);
            ADD_FAILURE() << "accepted " << c.message.toStdString();
        } catch (const MemberInputError &e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.which(), c.field) << c.message.toStdString();
            EXPECT_EQ(e.field(), MemberFieldName(c.field));
        }
    }
    // Only the two setup members remain, so no refused input wrote a row.
    EXPECT_EQ(count(), 2);
}

TEST_P(Members, ChangeKeepsBalancesAndPasswordAndResetsTheFilingDate)
{
    MemberInput in = Input(u"8001"_s, u"张三"_s);
    in.points = u"10"_s;
    in.wallet = u"20"_s;
    in.uses = u"3"_s;
    in.password = in.passwordAgain = u"1234"_s;
    in.photoJpeg = kJpeg;
    const qint64 id = AddMember(db, in, QDate(2025, 1, 1));
    AddMember(db, Input(u"8002"_s, u"李四"_s), QDate(2025, 1, 1));
    // Kept so the hash can be compared after an update that gives no password.
    const QString hash = column(id, u"xfmm"_s).toString();

    MemberInput change = Input(u"8002"_s, u"张小三"_s); // another member's card: not tested
    change.points = u"999"_s;
    change.wallet = u"999"_s;
    change.uses = u"99"_s;
    change.age.clear();
    // The update takes card, name and pinyin code from the input and stamps the new filing date.
    // Points, wallet, uses, password hash and photo are kept from the stored row.
    UpdateMember(db, id, change, kToday);
    auto m = LoadMember(db, id);
    EXPECT_EQ(m->card, u"8002"_s);
    EXPECT_EQ(m->pym, u"zxs"_s);
    EXPECT_EQ(m->filedOn, kToday);
    EXPECT_DOUBLE_EQ(m->points, 10);
    EXPECT_DOUBLE_EQ(m->wallet, 20);
    EXPECT_EQ(m->uses, 3);
    EXPECT_EQ(column(id, u"xfmm"_s).toString(), hash);
    EXPECT_EQ(m->photo.data, kJpeg); // no picture given: the stored one stays

    // A password typed on update does replace the stored hash.
    change.password = change.passwordAgain = u"5678"_s;
    UpdateMember(db, id, change, kToday);
    EXPECT_TRUE(MemberPasswordMatches(column(id, u"xfmm"_s).toString(), u"5678"_s));

    // An id with no row raises UserError; an empty card is refused with the same input check as on
    // add.
    EXPECT_THROW(UpdateMember(db, 404, change, kToday), UserError);
    change.card.clear();
    EXPECT_THROW(UpdateMember(db, id, change, kToday), MemberInputError);
}

TEST_P(Members, DeleteLeavesTheJournal)
{
    const qint64 id = AddMember(db, Input(u"8001"_s, u"张三"_s), kToday);
    // DeleteMember removes the member row but not the t_member_gz journal row for its card.
    db.exec(u"insert into t_member_gz (card, cznr, xfqb) values ('8001', '会员充值', 50)"_s);
    DeleteMember(db, id);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(db.scalar(u"select count(*) from t_member_gz where card='8001'"_s).toLongLong(), 1);
}

TEST_P(Members, SearchesTreatTypedTextAsPlainText)
{
    // The names contain the SQL wildcards % and _ and a quote; the fourth mobile, x, matches no
    // number search.
    const QStringList names = {u"张三"_s, u"张%三"_s, u"O'Neil"_s, u"李_四"_s};
    const QStringList mobiles = {u"13800001111"_s, u"13900002222"_s, u"13800003333"_s, u"x"_s};
    for (int i = 0; i < names.size(); ++i) {
        MemberInput in = Input(u"C"_s + QString::number(i + 1), names[i]);
        in.mobile = mobiles[i];
        in.idCard = u"ID"_s + QString::number(i + 1);
        AddMember(db, in, kToday);
    }
    using namespace MemberList;
    EXPECT_EQ(cards(All()).size(), 4);
    // Mode 1 searches names. With false, part of the name is enough, and %, ' and _ each match
    // only the name that contains that character; with true, the whole trimmed name must match.
    EXPECT_EQ(cards(Search(1, u"%"_s, false)), QStringList{u"C2"_s});
    EXPECT_EQ(cards(Search(1, u"'"_s, false)), QStringList{u"C3"_s});
    EXPECT_EQ(cards(Search(1, u"_"_s, false)), QStringList{u"C4"_s});
    EXPECT_EQ(cards(Search(1, u"张"_s, false)), (QStringList{u"C1"_s, u"C2"_s}));
    EXPECT_EQ(cards(Search(1, u" 张三 "_s, true)), QStringList{u"C1"_s});
    // Mode 0 matches the card exactly, so C matches none of C1 to C4.
    EXPECT_EQ(cards(Search(0, u"C"_s, true)), QStringList{});
    // Mode 2 matches the pinyin code, mode 3 the mobile by part and mode 4 the ID card.
    EXPECT_EQ(cards(Search(2, u"zs"_s, true)), QStringList{u"C1"_s});
    EXPECT_EQ(cards(Search(3, u"138"_s, false)), (QStringList{u"C1"_s, u"C3"_s}));
    EXPECT_EQ(cards(Search(4, u"ID3"_s, true)), QStringList{u"C3"_s});

    // The picker looks in name, card, mobile, ID card and pinyin code at once.
    EXPECT_EQ(cards(PickerSearch(u"2222"_s)), QStringList{u"C2"_s});
    EXPECT_EQ(cards(PickerSearch(u"C4"_s)), QStringList{u"C4"_s});
    EXPECT_EQ(cards(PickerSearch(u"ID1"_s)), QStringList{u"C1"_s});
    EXPECT_EQ(cards(PickerSearch(u"%"_s)), QStringList{u"C2"_s});
    // With no text, the picker lists every member.
    EXPECT_EQ(cards(PickerSearch({})).size(), 4);
}

TEST_P(Members, BirthdaysAcrossTheYearEndAndOn29February)
{
    const std::pair<QString, QDate> born[] = {
        {u"B1"_s, QDate(1990, 1, 2)},
        {u"B2"_s, QDate(1985, 12, 31)},
        {u"B3"_s, QDate(2000, 1, 1)},
        {u"B4"_s, QDate(2000, 1, 3)},
        {u"B5"_s, QDate(1992, 2, 29)},
        {u"B6"_s, QDate(1990, 3, 1)},
        {u"B7"_s, QDate(1990, 2, 28)},
    };
    for (const auto &[card, date] : born) {
        MemberInput in = Input(card, card);
        in.birthDate = date;
        AddMember(db, in, kToday);
    }
    using namespace MemberList;
    // From 31 December the list covers three days across the year end, 31 December, 1 and 2
    // January, in date order; B4 on 3 January is left out.
    EXPECT_EQ(cards(Birthdays(QDate(2026, 12, 31))), (QStringList{u"B2"_s, u"B3"_s, u"B1"_s}));
    // A leap year: 29 February is one of the three days.
    EXPECT_EQ(cards(Birthdays(QDate(2028, 2, 28))), (QStringList{u"B7"_s, u"B5"_s, u"B6"_s}));
    // From 29 February the three days reach 2 March, so B7 on 28 February drops out.
    EXPECT_EQ(cards(Birthdays(QDate(2028, 2, 29))), (QStringList{u"B5"_s, u"B6"_s}));
    // Without 29 February its members are reminded with 28 February.
    EXPECT_EQ(cards(Birthdays(QDate(2026, 2, 27))), (QStringList{u"B5"_s, u"B7"_s, u"B6"_s}));
    // No birthday falls in the three days from 1 June.
    EXPECT_TRUE(cards(Birthdays(QDate(2026, 6, 1))).isEmpty());
}

} // namespace
