/*
 * Tests RenderReport, a mustache-style renderer that turns a template, a TableData and a
 * ReportInfo into HTML, together with DefaultTemplate, the saved-template functions and the
 * templates shipped in resources/prints. Every test renders the same sample sales table. One of
 * its goods names carries angle brackets, so the expected output also checks that values are
 * HTML-escaped. A RenderedReport carries html, error and warnings. A syntax error replaces the
 * whole page with the error text, while an unknown name renders empty and adds one warning.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/reports/reporttemplate.h"
#include "sampletable.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

// grouped picks the sample grouped by category; the bracketed name is the fourth row's goods.
TableData Sales(bool grouped)
{
    return test::SampleSales(grouped, u"烫发<特价>"_s);
}

// In order: shop, operator, period start, period end and printed-at time, as the first test's
// output shows them.
ReportInfo Info()
{
    return {u"美丽发廊"_s,
            u"张三"_s,
            QDateTime(QDate(2026, 5, 1), QTime(0, 0)),
            QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)),
            QDateTime(QDate(2026, 6, 1), QTime(9, 30))};
}

// The positions of `parts` in `text`, which must appear in this order.
void ExpectInOrder(const QString &text, const QStringList &parts)
{
    // at moves past the end of each match, so each part must start after the previous one ends.
    // ASSERT_GE returns from this function only, so parts after the first miss go unchecked.
    qsizetype at = 0;
    for (const QString &part : parts) {
        const qsizetype found = text.indexOf(part, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << part.toStdString();
        at = found + part.size();
    }
}

TEST(ReportTemplate, NamesReachRowsColumnsFooterAndInfo)
{
    // Covers every kind of name: the report info, the columns section with caption and align, rows
    // with row_number, fields by column key (goods, je), the nested cells, and dotted lookups into
    // the footer.
    const QString tmpl = u"{{title}}|{{shop}}|{{operator}}|{{period_start}}~{{period_end}}|"
                         "{{printed_at}}\n"
                         "{{#columns}}{{caption}}:{{align}} {{/columns}}\n"
                         "{{#rows}}{{row_number}}.{{goods}}={{je}}[{{#cells}}{{text}},{{/cells}}]\n"
                         "{{/rows}}"
                         "{{footer.count_text}} {{footer.sums.sl}} {{footer.sums.je}}"_s;
    const RenderedReport r = RenderReport(tmpl, Sales(false), Info());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(u'\n').toStdString();
    // The period renders as dates only, and printed_at renders with seconds. The footer sums are
    // sl 2+1-1+1 = 3 and je 36.50+30.00-18.25+200.00 = 248.25.
    EXPECT_EQ(r.html,
              u"零售出库明细|美丽发廊|张三|2026-05-01~2026-05-31|2026-06-01 09:30:00\n"
              "日期:left 商品名称:left 类别:left 数量:right 金额:right \n"
              "1.洗发水=36.50[2026-05-01,洗发水,洗护,2,36.50,]\n"
              "2.剪发=30.00[2026-05-02,剪发,美发,1,30.00,]\n"
              "3.护发素=-18.25[2026-05-02,护发素,洗护,-1,-18.25,]\n"
              "4.烫发&lt;特价&gt;=200.00[2026-05-03,烫发&lt;特价&gt;,美发,1,200.00,]\n"
              "记录:4 3 248.25"_s);
}

TEST(ReportTemplate, GroupsCarryTheirRowsAndSums)
{
    // {{#grouped}} renders only for grouped data and {{^grouped}} only for flat data. Inside a
    // group, the footer section resolves against that group's footer, e.g. 36.50-18.25 = 18.25 for
    // the first group and 30.00+200.00 = 230.00 for the second.
    const QString tmpl = u"{{#grouped}}{{#groups}}[{{heading}}]{{#rows}}{{goods}};{{/rows}}"
                         "{{#footer}}{{count_text}}/{{sums.je}}{{/footer}}\n{{/groups}}{{/grouped}}"
                         "{{^grouped}}flat{{/grouped}}"_s;
    const RenderedReport grouped = RenderReport(tmpl, Sales(true), Info());
    ASSERT_TRUE(grouped.ok()) << grouped.error.toStdString();
    EXPECT_EQ(grouped.html,
              u"[类别: 洗护]洗发水;护发素;记录:2/18.25\n"
              "[类别: 美发]剪发;烫发&lt;特价&gt;;记录:2/230.00\n"_s);
    EXPECT_EQ(RenderReport(tmpl, Sales(false), Info()).html, u"flat"_s);
}

TEST(ReportTemplate, DefaultTemplateShowsTheTableWithGroupsAndFooter)
{
    // Both layouts must render without warnings, and the listed fragments must appear in this
    // order.
    for (bool grouped : {false, true}) {
        const TableData data = Sales(grouped);
        const RenderedReport r = RenderReport(DefaultTemplate(data), data, Info());
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(u'\n').toStdString();
        EXPECT_TRUE(r.html.contains(u"<thead>"_s)); // headers repeat on every printed page
        QStringList expected{
            u"<title>零售出库明细</title>"_s,
            u"美丽发廊"_s,
            u"起止时间：2026-05-01 至 2026-05-31"_s,
            u"操作员：张三"_s,
            u"序号</th>"_s,
            u"<th>日期</th><th>商品名称</th><th>类别</th><th>数量</th><th>金额</th>"_s};
        if (grouped) {
            expected << u"类别: 洗护"_s << u"洗发水"_s << u"护发素"_s << u"记录:2"_s << u"18.25"_s
                     << u"类别: 美发"_s << u"剪发"_s << u"烫发&lt;特价&gt;"_s << u"230.00"_s;
        } else {
            expected << u"洗发水"_s << u"剪发"_s << u"护发素"_s << u"烫发&lt;特价&gt;"_s;
        }
        // The overall footer follows all rows and groups: 4 records, quantity 3, amount 248.25,
        // right-aligned.
        expected << u"合计"_s << u"记录:4"_s << u"<td align=\"right\">3</td>"_s
                 << u"<td align=\"right\">248.25</td>"_s;
        ExpectInOrder(r.html, expected);
    }
    // Without a period the line stays empty.
    const RenderedReport noPeriod =
        RenderReport(DefaultTemplate(Sales(false)), Sales(false), ReportInfo{});
    EXPECT_FALSE(noPeriod.html.contains(u"起止时间"_s));
}

TEST(ReportTemplate, DefaultTemplateShowsThePicture)
{
    TableData data = Sales(false);
    // Any bytes serve here: the test only checks that they come out base64-encoded in a PNG data
    // URL between the period line and the table header.
    data.picture = QByteArrayLiteral("\x89PNG picture");
    const RenderedReport r = RenderReport(DefaultTemplate(data), data, Info());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(u'\n').toStdString();
    ExpectInOrder(r.html,
                  {u"起止时间"_s,
                   u"<img src=\"data:image/png;base64,"_s
                       + QString::fromLatin1(data.picture.toBase64()) + u'"',
                   u"<th>日期</th>"_s});
    // Without picture bytes the default template has no image at all.
    EXPECT_FALSE(
        RenderReport(DefaultTemplate(Sales(false)), Sales(false), Info()).html.contains(u"<img"_s));
}

TEST(ReportTemplate, SyntaxErrorsShowInsteadOfTheReport)
{
    // Each template is paired with its exact error message. Line numbers count the template's
    // newlines, and a mismatched closing tag also names the line where the open section began. A
    // triple-brace tag needs "}}}". Seventeen nested rows sections pass the limit of 16.
    const std::pair<QString, QString> cases[] = {
        {u"<p>\n{{#rows}}{{goods}}\n</p>"_s, u"第2行：“{{#rows}}”缺少结束标签“{{/rows}}”"_s},
        {u"{{goods}}{{/rows}}"_s, u"第1行：结束标签“{{/rows}}”没有对应的开始标签"_s},
        {u"{{#rows}}\n{{#cells}}{{/rows}}{{/cells}}"_s,
         u"第2行：结束标签“{{/rows}}”与第2行的“{{#cells}}”不匹配"_s},
        {u"<h1>{{title</h1>"_s, u"第1行：标签“{{title</h1>”缺少结束符“}}”"_s},
        {u"a {{ }} b"_s, u"第1行：空标签“{{ }}”"_s},
        {u"{{{title}}"_s, u"第1行：标签“{{{title}}”缺少结束符“}}}”"_s},
        {u"{{# }}"_s, u"第1行：标签“{{# }}”缺少名称"_s},
        {u"{{=<% =}}"_s, u"第1行：分隔符设置“{{=<% =}}”无效"_s},
        // Sections over rows within sections over rows multiply the output.
        {u"{{#rows}}"_s.repeated(17), u"第1行：节嵌套超过16层"_s},
    };
    // On every error the page shows the escaped message and none of the row values.
    for (const auto &[tmpl, error] : cases) {
        const RenderedReport r = RenderReport(tmpl, Sales(false), Info());
        EXPECT_FALSE(r.ok()) << tmpl.toStdString();
        EXPECT_EQ(r.error, error) << tmpl.toStdString();
        // The page itself says what is wrong, and shows no half of the report.
        EXPECT_TRUE(r.html.contains(u"报表模板有误"_s));
        EXPECT_TRUE(r.html.contains(error.toHtmlEscaped())) << r.html.toStdString();
        EXPECT_FALSE(r.html.contains(u"洗发水"_s));
    }
}

TEST(ReportTemplate, MissingNamesRenderEmptyAndAreListed)
{
    // Three names do not exist: price is not a column, goods is not summed in the footer, and nope
    // is unknown. Inside rows, {{title}} still resolves to the top-level title. The partial tag
    // renders empty, and <%x%> stays literal because the delimiters were never changed. Warnings
    // come one per tag, in template order.
    const QString tmpl = u"{{#rows}}[{{goods}}|{{price}}]{{/rows}}{{footer.sums.goods}}{{nope.x}}"
                         "{{#rows}}{{title}}{{/rows}}{{> header}}<%x%>"_s;
    TableData data = Sales(false);
    // One row is kept, so each rows section renders once.
    data.rows.resize(1);
    const RenderedReport r = RenderReport(tmpl, data, Info());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.html, u"[洗发水|]零售出库明细<%x%>"_s);
    EXPECT_EQ(r.warnings,
              QStringList({u"“{{price}}”：报表中没有“price”，显示为空"_s,
                           u"“{{footer.sums.goods}}”：报表中没有“footer.sums.goods”，显示为空"_s,
                           u"“{{nope.x}}”：报表中没有“nope.x”，显示为空"_s,
                           u"“{{> header}}”：不支持子模板，显示为空"_s}));
    // The same name outside its section is missing too: rows' fields are not top-level names.
    EXPECT_EQ(RenderReport(u"{{goods}}"_s, data, Info()).warnings.size(), 1);
}

TEST(ReportTemplate, PreviewLimitKeepsTheFooterOverAllRows)
{
    // The preview limit of 2 renders only the first two rows, yet the footer still counts all 4.
    const QString tmpl = u"{{#rows}}{{goods}};{{/rows}}{{footer.count_text}}"_s;
    EXPECT_EQ(RenderReport(tmpl, Sales(false), Info(), 2).html, u"洗发水;剪发;记录:4"_s);
    const QString groups = u"{{#groups}}{{heading}}:{{#rows}}{{goods}};{{/rows}}"
                           "{{footer.count_text}} {{/groups}}"_s;
    // The limit counts rows over the whole report: after one row the second group does not appear
    // at all, while the first group's footer still counts both of its rows.
    EXPECT_EQ(RenderReport(groups, Sales(true), Info(), 1).html, u"类别: 洗护:洗发水;记录:2 "_s);
}

TEST(ReportTemplate, SavedTemplateReplacesTheDefault)
{
    // TestHome gives a fresh home folder, and templates live under prints/ there, named by report
    // title. Until a file is saved, LoadTemplate falls back to DefaultTemplate(data).
    test::TestHome home;
    const TableData data = Sales(false);
    EXPECT_EQ(TemplatePath(u"零售出库明细"_s), home.file(u"prints/零售出库明细.html"_s));
    EXPECT_EQ(LoadTemplate(u"零售出库明细"_s, data), DefaultTemplate(data));
    SaveTemplate(u"零售出库明细"_s, u"<p>{{title}} 自定义</p>"_s);
    EXPECT_EQ(test::ReadAll(home.file(u"prints/零售出库明细.html"_s)),
              u"<p>{{title}} 自定义</p>"_s.toUtf8());
    EXPECT_EQ(LoadTemplate(u"零售出库明细"_s, data), u"<p>{{title}} 自定义</p>"_s);
    // Another report still starts from its default.
    EXPECT_EQ(LoadTemplate(u"单据明细"_s, data), DefaultTemplate(data));
}

TEST(ReportTemplate, ShippedTemplatesRenderCleanly)
{
    // MORVIQUE_TEST_DATA is a path fixed at build time, and the shipped templates are found
    // relative to it.
    const QDir prints(QStringLiteral(MORVIQUE_TEST_DATA) + u"/../../resources/prints"_s);
    const QStringList titles{
        u"零售出库明细"_s, u"零售出库排行"_s,   u"收银员汇总"_s,     u"促销员汇总"_s,
        u"零售日汇总"_s,   u"收银日汇总"_s,     u"收银员收银汇总"_s, u"单据明细"_s,
        u"单据目录"_s,     u"会员消费汇总"_s,   u"会员消费明细"_s,   u"账户管理"_s,
        u"收支明细一览"_s, u"钱箱款出入历史"_s, u"会员跟踪"_s,       u"用户信息"_s,
        u"用户联络信息"_s, u"会员信息"_s,       u"会员等级"_s,       u"商品信息"_s,
        u"日程安排"_s,     u"客户信息"_s,       u"客户联系信息"_s};
    // chop(5) strips ".html". Both lists are sorted, so any extra or missing shipped file fails
    // regardless of directory order.
    QStringList shipped = prints.entryList({u"*.html"_s}, QDir::Files);
    for (QString &name : shipped)
        name.chop(5);
    shipped.sort();
    QStringList wanted = titles;
    wanted.sort();
    EXPECT_EQ(shipped, wanted);

    for (const QString &title : titles) {
        QFile file(prints.filePath(title + u".html"_s));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << title.toStdString();
        const QString tmpl = QString::fromUtf8(file.readAll());
        for (bool grouped : {false, true}) {
            // The title is set so each template's heading can be found first; then the header,
            // rows and footer must follow in both layouts.
            TableData data = Sales(grouped);
            data.title = title;
            const RenderedReport r = RenderReport(tmpl, data, Info());
            ASSERT_TRUE(r.ok()) << title.toStdString() << ": " << r.error.toStdString();
            EXPECT_TRUE(r.warnings.isEmpty())
                << title.toStdString() << ": " << r.warnings.join(u'\n').toStdString();
            ExpectInOrder(r.html,
                          {title,
                           u"<thead>"_s,
                           u"商品名称"_s,
                           u"</thead>"_s,
                           grouped ? u"类别: 洗护"_s : u"洗发水"_s,
                           u"护发素"_s,
                           u"记录:4"_s,
                           u"248.25"_s});
        }
    }
}

} // namespace
