-- Morvique data file: tables, views and indexes of a new, empty shop.
--
-- Conventions: dates and date-times are TEXT 'yyyy-MM-dd HH:mm:ss' (a date has 00:00:00),
-- yes/no columns are INTEGER 0/1 and never null, money and quantities are REAL.
-- Counters that other rows add to default to 0, so that "x = x + n" never meets a null.
-- Every statement ends with a semicolon at the end of a line and no comment or literal
-- contains one, so the file can be split and run statement by statement.
-- The reminder table, its view and the purchase price-adjustment table are created by the
-- schema upgrade at first login, not here.
-- Codes and names that people type (cards, barcodes, own codes, pinyin codes, user numbers,
-- the names of members, items, levels and customers) compare without letter case, so a
-- lookup or a duplicate test finds "A001" whether Caps Lock is on or not.

---------------------------------------------------------------------------------------------
-- Users, rights, departments, log
---------------------------------------------------------------------------------------------

-- Staff and operators. userid is the internal key, userbh the number typed at login
-- (several users may share one), pass the Argon2id hash of the password.
CREATE TABLE t_user_info (
    userid  INTEGER PRIMARY KEY,
    userbh  TEXT COLLATE NOCASE,
    name    TEXT COLLATE NOCASE,
    pass    TEXT,
    pym     TEXT COLLATE NOCASE,
    bm      TEXT,
    sex     TEXT,
    sfz     TEXT,
    age     INTEGER,
    csrq    TEXT,
    sgrq    TEXT,
    zw      TEXT,
    jbgz    REAL DEFAULT 0,
    jt      REAL DEFAULT 0,
    bz      TEXT
);
CREATE INDEX ix_user_info_userbh ON t_user_info (userbh);
CREATE INDEX ix_user_info_name ON t_user_info (name);
CREATE INDEX ix_user_info_pym ON t_user_info (pym);
CREATE INDEX ix_user_info_bm ON t_user_info (bm);

-- Contact details of a user, any number per user.
CREATE TABLE t_user_fz (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    userid  INTEGER,
    name    TEXT,
    bgdh    TEXT,
    czdh    TEXT,
    yddh    TEXT,
    zzdh    TEXT,
    email   TEXT,
    xl      TEXT,
    byyx    TEXT,
    bz      TEXT
);
CREATE INDEX ix_user_fz_userid ON t_user_fz (userid);

-- Rights held by a user, one row per right name (group and root names are stored too).
CREATE TABLE t_user_qx (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    userid  INTEGER,
    qxmc    TEXT
);
CREATE INDEX ix_user_qx_userid_qxmc ON t_user_qx (userid, qxmc);

-- Department tree, nodes identified by name. Root is '全部'.
CREATE TABLE t_bmfl (
    bmmc        TEXT,
    parentname  TEXT,
    isbase      INTEGER DEFAULT 0,
    bz          TEXT
);
CREATE UNIQUE INDEX ux_bmfl_bmmc ON t_bmfl (bmmc);
CREATE INDEX ix_bmfl_parentname ON t_bmfl (parentname);

-- Operation log written by data initialisation.
CREATE TABLE t_log (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    czrq    TEXT,
    userid  INTEGER,
    czzy    TEXT
);
CREATE INDEX ix_log_czrq ON t_log (czrq);

---------------------------------------------------------------------------------------------
-- Shop settings
---------------------------------------------------------------------------------------------

-- Shop-wide settings, a single row. BBH is the data version stamp: null until the first
-- login has run the upgrade.
CREATE TABLE t_jbsz (
    DAYINJI             TEXT,
    BINGKOU             INTEGER NOT NULL DEFAULT 0,
    BINGKOUJIEKOU       TEXT,
    USBKOU              INTEGER NOT NULL DEFAULT 0,
    USBKOUJIEKOU        TEXT,
    QIYONGGUXIAN        INTEGER NOT NULL DEFAULT 0,
    GUXIANJIEKOU        TEXT,
    BOTELV              TEXT,
    QIANXIANGJIEKOU     TEXT,
    QIANXIANGJIEKOUONE  INTEGER NOT NULL DEFAULT 0,
    QIANXIANGJIEKOUTWO  INTEGER NOT NULL DEFAULT 0,
    YUNYINNAN           INTEGER NOT NULL DEFAULT 0,
    YUNYINNV            INTEGER NOT NULL DEFAULT 0,
    YUNYINWEISHU        TEXT,
    GUANGBIAO           INTEGER NOT NULL DEFAULT 0,
    ZHENGDAN            INTEGER NOT NULL DEFAULT 0,
    ZHENGDANJIFEN       REAL DEFAULT 0,
    ZHENGDANBEISHU      REAL DEFAULT 0,
    DANPIN              INTEGER NOT NULL DEFAULT 0,
    DANPINBEISHU        REAL DEFAULT 0,
    TIAOMAQIANG         INTEGER NOT NULL DEFAULT 0,
    ZOUZHI              TEXT,
    TAITOUONE           TEXT,
    TAITOUTWO           TEXT,
    YEWEIONE            TEXT,
    YEWEITWO            TEXT,
    YEWEITHREE          TEXT,
    YEWEIFOUR           TEXT,
    BSEQID              INTEGER NOT NULL DEFAULT 0,
    YOUHUI              INTEGER NOT NULL DEFAULT 0,
    ZHERANG             INTEGER NOT NULL DEFAULT 0,
    DANWEIMINGCHEN      TEXT,
    ADDRESS             TEXT,
    FUZEREN             TEXT,
    DIANHUA             TEXT,
    CHUANZHEN           TEXT,
    KAIHUHANG           TEXT,
    KAIHUZHANGHAO       TEXT,
    KAIHUMINGCHENG      TEXT,
    QIANXIANGYUE        REAL DEFAULT 0,
    JZBSEQID            INTEGER DEFAULT 0,
    ZUIHOUDENGLU        TEXT,
    BBH                 TEXT
);

---------------------------------------------------------------------------------------------
-- Point of sale: open slips, held slips, posted bills
---------------------------------------------------------------------------------------------

-- Lines of the open sale slip of each till (till: config.ini [TILL] ID). id keeps the order the
-- cashier rang them up in.
CREATE TABLE t_sale (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    goodsid  INTEGER,
    goods    TEXT,
    spec     TEXT,
    unit     TEXT,
    company  TEXT,
    color    TEXT,
    store    TEXT DEFAULT '',
    price    REAL DEFAULT 0,
    total    REAL DEFAULT 0,
    amount   REAL DEFAULT 0,
    bqj      REAL DEFAULT 0,
    dpzk     INTEGER DEFAULT 100,
    cxyname  TEXT,
    bz       TEXT,
    till     TEXT NOT NULL DEFAULT ''
);

-- Held slips: the lines of one held slip share the moment they were held (fsrq) and stay with the
-- till that held them.
CREATE TABLE t_sale_gdqd (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    fsrq     TEXT,
    goodsid  INTEGER,
    goods    TEXT,
    spec     TEXT,
    unit     TEXT,
    company  TEXT,
    store    TEXT DEFAULT '',
    color    TEXT,
    price    REAL DEFAULT 0,
    total    REAL DEFAULT 0,
    bqj      REAL DEFAULT 0,
    amount   REAL DEFAULT 0,
    bz       TEXT,
    dpzk     INTEGER DEFAULT 100,
    cxyname  TEXT,
    card     TEXT,
    ywlx     TEXT,
    jgcl     TEXT,
    till     TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ix_sale_gdqd_till_fsrq ON t_sale_gdqd (till, fsrq);

-- Lines of the open retail-return slip of each till. store is shown by the line editor.
CREATE TABLE t_sale_ls_th (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    goodsid  INTEGER,
    goods    TEXT,
    spec     TEXT,
    unit     TEXT,
    company  TEXT,
    color    TEXT,
    store    TEXT DEFAULT '',
    price    REAL DEFAULT 0,
    total    REAL DEFAULT 0,
    amount   REAL DEFAULT 0,
    cxyname  TEXT,
    bz       TEXT,
    till     TEXT NOT NULL DEFAULT ''
);

-- Posted bills, one row per bill number. Returns carry negative amounts. Columns a return
-- does not write fall back to the neutral value (no discount, nothing settled by points); a
-- settlement by points or use counts stores no discount (NULL). till: the till that posted the
-- bill (config.ini [TILL] ID; '' for bills from before tills had an identity).
CREATE TABLE t_bill_header (
    bseqid    INTEGER PRIMARY KEY,
    ywlx      TEXT,
    companyid INTEGER,
    card      TEXT,
    zdzk      REAL DEFAULT 100,
    zkje      REAL DEFAULT 0,
    amount    REAL DEFAULT 0,
    yjs       REAL DEFAULT 0,
    wjs       REAL DEFAULT 0,
    yhje      REAL DEFAULT 0,
    mlje      REAL DEFAULT 0,
    czje      REAL DEFAULT 0,
    xjje      REAL DEFAULT 0,
    ylje      REAL DEFAULT 0,
    ssje      REAL DEFAULT 0,
    zlje      REAL DEFAULT 0,
    userid    INTEGER,
    jbrid     INTEGER DEFAULT 0,
    store     TEXT DEFAULT '',
    fsrq      TEXT,
    czrq      TEXT,
    jfamount  REAL DEFAULT 0,
    kdsl      INTEGER DEFAULT 0,
    bz        TEXT,
    jfjs      INTEGER DEFAULT 0,
    xfcsjs    INTEGER DEFAULT 0,
    qxjb      INTEGER NOT NULL DEFAULT 0,
    qxfsrq    TEXT,
    till      TEXT NOT NULL DEFAULT ''
);
-- Every index here costs each posting a write; each is kept for the statements that read it.
-- The bill lists and day sums of a period (fsrq between :a and :b).
CREATE INDEX ix_bill_header_fsrq ON t_bill_header (fsrq);
-- Data initialisation and the lists restricted to a business type.
CREATE INDEX ix_bill_header_ywlx ON t_bill_header (ywlx);
-- The cash box: the retail bills not yet handed over (qxjb = FALSE).
CREATE INDEX ix_bill_header_qxjb ON t_bill_header (qxjb, ywlx);
-- The bills of one cash-box handover, opened from its history (qxfsrq = :a).
CREATE INDEX ix_bill_header_qxfsrq ON t_bill_header (qxfsrq);
-- The bills of a member card.
CREATE INDEX ix_bill_header_card ON t_bill_header (card);
-- The bills of an operator.
CREATE INDEX ix_bill_header_userid ON t_bill_header (userid);

-- Posted bill lines. memberid stays null on a walk-in sale.
CREATE TABLE t_bill_detail (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    bseqid    INTEGER,
    ywlx      TEXT,
    goodsid   INTEGER,
    companyid INTEGER,
    memberid  INTEGER,
    price     REAL DEFAULT 0,
    total     REAL DEFAULT 0,
    amount    REAL DEFAULT 0,
    userid    INTEGER,
    cxyid     INTEGER DEFAULT 0,
    cb        REAL DEFAULT 0,
    ml        REAL DEFAULT 0,
    mll       REAL DEFAULT 0,
    store     TEXT DEFAULT '',
    jjtc      REAL DEFAULT 0,
    fsrq      TEXT,
    czrq      TEXT,
    tjyf      TEXT,
    bz        TEXT,
    jf        REAL DEFAULT 0,
    jfbs      INTEGER NOT NULL DEFAULT 0
);
-- The lines of one bill: receipts, reprints, the bill catalogue's drill-down, the joins.
CREATE INDEX ix_bill_detail_bseqid ON t_bill_detail (bseqid);
-- The line lists and statistics of a period, by business type within it.
CREATE INDEX ix_bill_detail_fsrq_ywlx ON t_bill_detail (fsrq, ywlx);
-- The retail lines of a period (ywlx = '零售出库' or ywlx = '零售退回') and data initialisation
-- by business type and period.
CREATE INDEX ix_bill_detail_ywlx_fsrq ON t_bill_detail (ywlx, fsrq);
-- The lines of an item in a period (search by item number, the item summary's drill-down).
CREATE INDEX ix_bill_detail_goodsid_fsrq ON t_bill_detail (goodsid, fsrq);
-- The lines of a cashier in a period (drill-down of the cashier statistics, userid = :c).
CREATE INDEX ix_bill_detail_userid_fsrq ON t_bill_detail (userid, fsrq);
-- The lines of a sales guide in a period (drill-down of the guide statistics, cxyid = :c).
CREATE INDEX ix_bill_detail_cxyid_fsrq ON t_bill_detail (cxyid, fsrq);
-- The lines of a member in a period (member consumption reports, memberid = :c).
CREATE INDEX ix_bill_detail_memberid_fsrq ON t_bill_detail (memberid, fsrq);

-- Per-item count of posted sale lines and the average cost after the last one.
CREATE TABLE t_packthno (
    goodsid   INTEGER PRIMARY KEY,
    packthno  INTEGER DEFAULT 0,
    pjcb      REAL DEFAULT 0
);

-- Per-item count of posted return lines and the average cost after the last one.
CREATE TABLE t_packno (
    goodsid  INTEGER PRIMARY KEY,
    packno   INTEGER DEFAULT 0,
    pjcb     REAL DEFAULT 0
);

---------------------------------------------------------------------------------------------
-- Stock
---------------------------------------------------------------------------------------------

-- Stock of an item in one store. POS lines use the empty store name ''.
CREATE TABLE t_store (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    store    TEXT DEFAULT '',
    goodsid  INTEGER,
    total    REAL DEFAULT 0,
    amount   REAL DEFAULT 0,
    price    REAL DEFAULT 0
);
CREATE UNIQUE INDEX ux_store_store_goodsid ON t_store (store, goodsid);
CREATE INDEX ix_store_goodsid ON t_store (goodsid);

-- Stock of an item over all stores, with its moving average cost.
CREATE TABLE t_stock (
    goodsid  INTEGER PRIMARY KEY,
    total    REAL DEFAULT 0,
    amount   REAL DEFAULT 0,
    price    REAL DEFAULT 0
);

-- Running movement totals per item: opening, purchase, adjustment, wholesale, retail,
-- overflow, stock-take and transfer, plus current stock and margins.
CREATE TABLE t_jxc (
    goodsid   INTEGER PRIMARY KEY,
    totalqc   REAL DEFAULT 0,
    amountqc  REAL DEFAULT 0,
    totalcg   REAL DEFAULT 0,
    amountcg  REAL DEFAULT 0,
    totaltj   REAL DEFAULT 0,
    amounttj  REAL DEFAULT 0,
    totalxs   REAL DEFAULT 0,
    amountxs  REAL DEFAULT 0,
    totalls   REAL DEFAULT 0,
    amountls  REAL DEFAULT 0,
    totalby   REAL DEFAULT 0,
    amountby  REAL DEFAULT 0,
    totalyk   REAL DEFAULT 0,
    amountyk  REAL DEFAULT 0,
    totalyd   REAL DEFAULT 0,
    amountyd  REAL DEFAULT 0,
    total     REAL DEFAULT 0,
    amount    REAL DEFAULT 0,
    ml        REAL DEFAULT 0,
    mll       REAL DEFAULT 0,
    lsml      REAL DEFAULT 0,
    lsmll     REAL DEFAULT 0
);

-- Cash-box handovers, one row per settlement of the drawer. till: the till whose drawer was
-- settled ('' before tills had an identity).
CREATE TABLE t_qxjb (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    fsrq      TEXT,
    amountsy  REAL DEFAULT 0,
    scjy      REAL DEFAULT 0,
    amountck  REAL DEFAULT 0,
    bcjy      REAL DEFAULT 0,
    yhje      REAL DEFAULT 0,
    mlje      REAL DEFAULT 0,
    ylje      REAL DEFAULT 0,
    czje      REAL DEFAULT 0,
    ssje      REAL DEFAULT 0,
    zlje      REAL DEFAULT 0,
    jzbseqid  INTEGER DEFAULT 0,
    kdl       INTEGER DEFAULT 0,
    userid    INTEGER,
    bz        TEXT,
    till      TEXT NOT NULL DEFAULT '',
    rzxh      INTEGER DEFAULT 0,
    rzhash    TEXT DEFAULT ''
);
CREATE INDEX ix_qxjb_fsrq ON t_qxjb (fsrq);

---------------------------------------------------------------------------------------------
-- Members and gifts
---------------------------------------------------------------------------------------------

-- Members, one row per card. The balances start at 0: the editor never writes the
-- counters that only postings move (ydjf, czcs, xfcs).
CREATE TABLE t_member (
    memberid  INTEGER PRIMARY KEY,
    card      TEXT COLLATE NOCASE,
    member    TEXT COLLATE NOCASE,
    pym       TEXT COLLATE NOCASE,
    sex       TEXT,
    age       INTEGER,
    csrq      TEXT,
    sfz       TEXT COLLATE NOCASE,
    sj        TEXT,
    dh        TEXT,
    address   TEXT,
    hydj      TEXT,
    djzk      REAL DEFAULT 100,
    jf        REAL DEFAULT 0,
    ydjf      REAL DEFAULT 0,
    dzqb      REAL DEFAULT 0,
    czcs      INTEGER DEFAULT 0,
    kycs      INTEGER DEFAULT 0,
    xfcs      INTEGER DEFAULT 0,
    xfmm      TEXT,
    cfmm      TEXT,
    jdrq      TEXT,
    ty        INTEGER NOT NULL DEFAULT 0,
    bz        TEXT,
    jpg       BLOB,
    jpgbs     TEXT
);
CREATE INDEX ix_member_card ON t_member (card);
CREATE INDEX ix_member_member ON t_member (member);
CREATE INDEX ix_member_pym ON t_member (pym);
CREATE INDEX ix_member_sj ON t_member (sj);
CREATE INDEX ix_member_sfz ON t_member (sfz);
-- The birthday reminder: members by month and day of birth.
CREATE INDEX ix_member_birthday ON t_member (substr(csrq, 6, 5));

-- Member levels with their discount percent.
CREATE TABLE t_member_dj (
    id    INTEGER PRIMARY KEY AUTOINCREMENT,
    hydj  TEXT COLLATE NOCASE,
    djjf  REAL DEFAULT 0,
    djzk  INTEGER DEFAULT 100,
    zkqy  INTEGER NOT NULL DEFAULT 0,
    bz    TEXT
);
CREATE INDEX ix_member_dj_hydj ON t_member_dj (hydj);

-- Member journal: every change of points, wallet or use count, every sale and return.
-- Append only.
CREATE TABLE t_member_gz (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    card    TEXT COLLATE NOCASE,
    cznr    TEXT,
    amount  REAL DEFAULT 0,
    xfjf    REAL DEFAULT 0,
    xfqb    REAL DEFAULT 0,
    xfcs    REAL DEFAULT 0,
    fsrq    TEXT,
    userid  INTEGER,
    bseqid  INTEGER,
    bz      TEXT,
    dhzp    TEXT,
    total   REAL DEFAULT 0,
    xcard   TEXT COLLATE NOCASE
);
CREATE INDEX ix_member_gz_card ON t_member_gz (card);
CREATE INDEX ix_member_gz_fsrq ON t_member_gz (fsrq);
CREATE INDEX ix_member_gz_bseqid ON t_member_gz (bseqid);
CREATE INDEX ix_member_gz_dhzp ON t_member_gz (dhzp);
CREATE INDEX ix_member_gz_userid ON t_member_gz (userid);

-- Gifts members redeem for points, with what has been redeemed so far.
CREATE TABLE t_zp_detail (
    id    INTEGER PRIMARY KEY AUTOINCREMENT,
    zpmc  TEXT,
    xfjf  REAL DEFAULT 0,
    cb    REAL DEFAULT 0,
    ydsl  REAL DEFAULT 0,
    cbje  REAL DEFAULT 0
);
CREATE INDEX ix_zp_detail_zpmc ON t_zp_detail (zpmc);

---------------------------------------------------------------------------------------------
-- Charge items, categories, prices, stores
---------------------------------------------------------------------------------------------

-- Charge items (services and goods). An item made at the till carries only id, name and
-- pym, so prices and flags default to 0.
CREATE TABLE t_goods_info (
    goodsid  INTEGER PRIMARY KEY,
    goods    TEXT COLLATE NOCASE,
    pym      TEXT COLLATE NOCASE,
    class    TEXT,
    spec     TEXT,
    unit     TEXT,
    company  TEXT,
    color    TEXT,
    price    REAL DEFAULT 0,
    tm       TEXT COLLATE NOCASE,
    zbtm     TEXT COLLATE NOCASE,
    jjtc     REAL DEFAULT 0,
    ckjj     REAL DEFAULT 0,
    cksj     REAL DEFAULT 0,
    kcsx     REAL DEFAULT 0,
    kcxx     REAL DEFAULT 0,
    spjr     INTEGER NOT NULL DEFAULT 0,
    spjx     INTEGER NOT NULL DEFAULT 0,
    fkc      INTEGER NOT NULL DEFAULT 0,
    gtbh     TEXT,
    dpjfqy   INTEGER NOT NULL DEFAULT 0,
    dpjf     INTEGER DEFAULT 0,
    bz       TEXT,
    ty       INTEGER NOT NULL DEFAULT 0,
    jpg      BLOB,
    jpgbs    TEXT,
    yysc     INTEGER DEFAULT 0,
    yycl     INTEGER DEFAULT 0
);
CREATE INDEX ix_goods_info_tm ON t_goods_info (tm);
CREATE INDEX ix_goods_info_zbtm ON t_goods_info (zbtm);
CREATE INDEX ix_goods_info_goods ON t_goods_info (goods);
CREATE INDEX ix_goods_info_pym ON t_goods_info (pym);
CREATE INDEX ix_goods_info_class ON t_goods_info (class);

-- Item category tree. Root is '全部'.
CREATE TABLE t_goods_class (
    class       TEXT,
    parentname  TEXT,
    isbase      INTEGER DEFAULT 0,
    bz          TEXT
);
CREATE UNIQUE INDEX ux_goods_class_class ON t_goods_class (class);
CREATE INDEX ix_goods_class_parentname ON t_goods_class (parentname);

-- Price strategies ('零售价', '会员价').
CREATE TABLE t_price_cl (
    jgclid  INTEGER PRIMARY KEY,
    jgcl    TEXT
);
CREATE INDEX ix_price_cl_jgcl ON t_price_cl (jgcl);

-- An item's price under a strategy. jgclid may be null when the strategy was missing.
CREATE TABLE t_goods_price (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    goodsid  INTEGER,
    jgclid   INTEGER,
    jgcl     TEXT,
    price    REAL DEFAULT 0
);
CREATE INDEX ix_goods_price_goodsid_jgcl ON t_goods_price (goodsid, jgcl);

-- Store (warehouse) tree. Root is '全部'.
CREATE TABLE t_store_info (
    store       TEXT,
    parentname  TEXT,
    isbase      INTEGER DEFAULT 0,
    bz          TEXT
);
CREATE UNIQUE INDEX ux_store_info_store ON t_store_info (store);
CREATE INDEX ix_store_info_parentname ON t_store_info (parentname);

---------------------------------------------------------------------------------------------
-- Customers
---------------------------------------------------------------------------------------------

-- Customers (trading partners), with their receivable and payable totals.
CREATE TABLE t_company_info (
    companyid    INTEGER PRIMARY KEY,
    companyinfo  TEXT COLLATE NOCASE,
    khmc         TEXT,
    pym          TEXT COLLATE NOCASE,
    address      TEXT,
    khh          TEXT,
    zh           TEXT,
    khxm         TEXT,
    sh           TEXT,
    sf           TEXT,
    bz           TEXT,
    amountys     REAL DEFAULT 0,
    ysyjs        REAL DEFAULT 0,
    amountyf     REAL DEFAULT 0,
    yfyjs        REAL DEFAULT 0
);
CREATE INDEX ix_company_info_companyinfo ON t_company_info (companyinfo);
CREATE INDEX ix_company_info_pym ON t_company_info (pym);
CREATE INDEX ix_company_info_khmc ON t_company_info (khmc);

-- Contact records of a customer, any number per customer.
CREATE TABLE t_company_fz (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    companyid  INTEGER,
    company    TEXT,
    bgdh       TEXT,
    yddh       TEXT,
    czdh       TEXT,
    zzdh       TEXT,
    email      TEXT,
    bm         TEXT,
    zw         TEXT,
    bz         TEXT
);
CREATE INDEX ix_company_fz_companyid ON t_company_fz (companyid);

-- Customer category tree. Root is '全部'.
CREATE TABLE t_kh_class (
    khmc        TEXT,
    parentname  TEXT,
    isbase      INTEGER DEFAULT 0,
    bz          TEXT
);
CREATE UNIQUE INDEX ux_kh_class_khmc ON t_kh_class (khmc);
CREATE INDEX ix_kh_class_parentname ON t_kh_class (parentname);

---------------------------------------------------------------------------------------------
-- Finance
---------------------------------------------------------------------------------------------

-- Money accounts. amount = qcje + sr - zc, kept up to date by every movement.
CREATE TABLE t_yh_detail (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    yhname  TEXT,
    qcje    REAL DEFAULT 0,
    sr      REAL DEFAULT 0,
    zc      REAL DEFAULT 0,
    amount  REAL DEFAULT 0,
    bz      TEXT
);
CREATE INDEX ix_yh_detail_yhname ON t_yh_detail (yhname);

-- Settlement documents, one per money movement.
CREATE TABLE t_js_detail (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    jsbseqid     INTEGER,
    jslx         TEXT,
    ywlx         TEXT,
    companyid    INTEGER DEFAULT 0,
    companyinfo  TEXT,
    amount       REAL DEFAULT 0,
    jsamount     REAL DEFAULT 0,
    yjs          REAL DEFAULT 0,
    wjs          REAL DEFAULT 0,
    userid       INTEGER,
    jbrid        INTEGER DEFAULT 0,
    fsrq         TEXT,
    czrq         TEXT,
    bz           TEXT
);
CREATE INDEX ix_js_detail_jsbseqid ON t_js_detail (jsbseqid);
CREATE INDEX ix_js_detail_companyid ON t_js_detail (companyid);
CREATE INDEX ix_js_detail_fsrq ON t_js_detail (fsrq);

-- Income and expense records, one per money movement. bseqid and yhje are kept for
-- records that come from a bill.
CREATE TABLE t_sz_detail (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    szlb       TEXT,
    szxm       TEXT,
    jsbseqid   INTEGER,
    bseqid     INTEGER,
    companyid  INTEGER DEFAULT 0,
    sr         REAL DEFAULT 0,
    srzh       TEXT,
    zc         REAL DEFAULT 0,
    zczh       TEXT,
    amount     REAL DEFAULT 0,
    yhje       REAL DEFAULT 0,
    jsfs       TEXT,
    jbrid      INTEGER DEFAULT 0,
    userid     INTEGER,
    fsrq       TEXT,
    kprq       TEXT,
    bz         TEXT
);
CREATE INDEX ix_sz_detail_fsrq ON t_sz_detail (fsrq);
CREATE INDEX ix_sz_detail_jsbseqid ON t_sz_detail (jsbseqid);
CREATE INDEX ix_sz_detail_companyid ON t_sz_detail (companyid);
CREATE INDEX ix_sz_detail_szxm ON t_sz_detail (szxm);
CREATE INDEX ix_sz_detail_srzh ON t_sz_detail (srzh);
CREATE INDEX ix_sz_detail_zczh ON t_sz_detail (zczh);

-- Receivable settlements. Nothing here writes them, but renaming a customer updates the copy
-- of the name.
CREATE TABLE t_ysjs_detail (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    jsbseqid     INTEGER,
    bseqid       INTEGER,
    companyid    INTEGER,
    companyinfo  TEXT,
    amount       REAL DEFAULT 0,
    jsamount     REAL DEFAULT 0,
    yjs          REAL DEFAULT 0,
    wjs          REAL DEFAULT 0,
    userid       INTEGER,
    jbrid        INTEGER,
    fsrq         TEXT,
    czrq         TEXT,
    bz           TEXT
);
CREATE INDEX ix_ysjs_detail_companyid ON t_ysjs_detail (companyid);

-- Payable settlements, same shape as the receivable ones.
CREATE TABLE t_yfjs_detail (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    jsbseqid     INTEGER,
    bseqid       INTEGER,
    companyid    INTEGER,
    companyinfo  TEXT,
    amount       REAL DEFAULT 0,
    jsamount     REAL DEFAULT 0,
    yjs          REAL DEFAULT 0,
    wjs          REAL DEFAULT 0,
    userid       INTEGER,
    jbrid        INTEGER,
    fsrq         TEXT,
    czrq         TEXT,
    bz           TEXT
);
CREATE INDEX ix_yfjs_detail_companyid ON t_yfjs_detail (companyid);

---------------------------------------------------------------------------------------------
-- Trading documents. The program offers no purchasing, wholesale, stock-take or transfer;
-- these tables only exist so that data initialisation can empty them.
---------------------------------------------------------------------------------------------

-- Purchase receipts.
CREATE TABLE t_buy_rk (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bseqid INTEGER, goodsid INTEGER, goods TEXT,
    unit TEXT, store TEXT, price REAL DEFAULT 0, total REAL DEFAULT 0, amount REAL DEFAULT 0,
    companyid INTEGER, userid INTEGER, fsrq TEXT, bz TEXT
);

-- Purchase returns.
CREATE TABLE t_buy_th (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bseqid INTEGER, goodsid INTEGER, goods TEXT,
    unit TEXT, store TEXT, price REAL DEFAULT 0, total REAL DEFAULT 0, amount REAL DEFAULT 0,
    companyid INTEGER, userid INTEGER, fsrq TEXT, bz TEXT
);

-- Purchase orders.
CREATE TABLE t_buy_dd (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bseqid INTEGER, goodsid INTEGER, goods TEXT,
    unit TEXT, store TEXT, price REAL DEFAULT 0, total REAL DEFAULT 0, amount REAL DEFAULT 0,
    companyid INTEGER, userid INTEGER, fsrq TEXT, bz TEXT
);

-- Stock-take gains.
CREATE TABLE t_check_rk (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bseqid INTEGER, goodsid INTEGER, goods TEXT,
    unit TEXT, store TEXT, price REAL DEFAULT 0, total REAL DEFAULT 0, amount REAL DEFAULT 0,
    userid INTEGER, fsrq TEXT, bz TEXT
);

-- Stock-take losses.
CREATE TABLE t_check_ck (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bseqid INTEGER, goodsid INTEGER, goods TEXT,
    unit TEXT, store TEXT, price REAL DEFAULT 0, total REAL DEFAULT 0, amount REAL DEFAULT 0,
    userid INTEGER, fsrq TEXT, bz TEXT
);

-- Transfers into a store.
CREATE TABLE t_yd_rk (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bseqid INTEGER, goodsid INTEGER, goods TEXT,
    unit TEXT, store TEXT, price REAL DEFAULT 0, total REAL DEFAULT 0, amount REAL DEFAULT 0,
    userid INTEGER, fsrq TEXT, bz TEXT
);

-- Transfers out of a store.
CREATE TABLE t_yd_ck (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bseqid INTEGER, goodsid INTEGER, goods TEXT,
    unit TEXT, store TEXT, price REAL DEFAULT 0, total REAL DEFAULT 0, amount REAL DEFAULT 0,
    userid INTEGER, fsrq TEXT, bz TEXT
);

-- Transfers between two stores (ycck out of, yrck into).
CREATE TABLE t_store_yd (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bseqid INTEGER, goodsid INTEGER, goods TEXT,
    unit TEXT, ycck TEXT, yrck TEXT, price REAL DEFAULT 0, total REAL DEFAULT 0,
    amount REAL DEFAULT 0, userid INTEGER, fsrq TEXT, bz TEXT
);

-- Wholesale issues.
CREATE TABLE t_sale_ck (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bseqid INTEGER, goodsid INTEGER, goods TEXT,
    unit TEXT, store TEXT, price REAL DEFAULT 0, total REAL DEFAULT 0, amount REAL DEFAULT 0,
    companyid INTEGER, userid INTEGER, fsrq TEXT, bz TEXT
);

-- Wholesale returns.
CREATE TABLE t_sale_th (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bseqid INTEGER, goodsid INTEGER, goods TEXT,
    unit TEXT, store TEXT, price REAL DEFAULT 0, total REAL DEFAULT 0, amount REAL DEFAULT 0,
    companyid INTEGER, userid INTEGER, fsrq TEXT, bz TEXT
);

-- Sales orders.
CREATE TABLE t_sale_dd (
    id INTEGER PRIMARY KEY AUTOINCREMENT, bseqid INTEGER, goodsid INTEGER, goods TEXT,
    unit TEXT, store TEXT, price REAL DEFAULT 0, total REAL DEFAULT 0, amount REAL DEFAULT 0,
    companyid INTEGER, userid INTEGER, fsrq TEXT, bz TEXT
);

---------------------------------------------------------------------------------------------
-- Appointment book
---------------------------------------------------------------------------------------------

-- Bookings. memberid is null for a walk-in, member keeps the client's name (also when the
-- member is deleted later), ksrq the start and ksfz the same in minutes since 1970 (for the
-- 30-day arithmetic both engines do alike). zt is the status, yy the reason of a cancel or
-- no-show, bseqid the bill once paid, till the till whose slip holds the booking's lines.
CREATE TABLE t_yy (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    memberid INTEGER,
    member   TEXT,
    sj       TEXT,
    ksrq     TEXT,
    ksfz     INTEGER DEFAULT 0,
    zt       TEXT,
    bz       TEXT,
    userid   INTEGER,
    czrq     TEXT,
    yy       TEXT,
    bseqid   INTEGER,
    till     TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ix_yy_ksrq ON t_yy (ksrq);
CREATE INDEX ix_yy_memberid ON t_yy (memberid);
CREATE INDEX ix_yy_till ON t_yy (till);

-- Booking lines: a service (goodsid) by a stylist (cxyid, a user). ksrq the line's start, mjs
-- when the stylist is free again (start + sc - clsj), jsrq its end. py is the offset from the
-- booking's start, sc the duration and clsj the processing minutes (the client waits).
CREATE TABLE t_yy_detail (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    yyid     INTEGER,
    goodsid  INTEGER,
    cxyid    INTEGER,
    ksrq     TEXT,
    mjs      TEXT,
    jsrq     TEXT,
    py       INTEGER DEFAULT 0,
    sc       INTEGER DEFAULT 0,
    clsj     INTEGER DEFAULT 0
);
-- The clash check: a stylist's lines starting in a window of time.
CREATE INDEX ix_yy_detail_cxyid_ksrq ON t_yy_detail (cxyid, ksrq);
CREATE INDEX ix_yy_detail_yyid ON t_yy_detail (yyid);
-- The day view: the lines of a day.
CREATE INDEX ix_yy_detail_ksrq ON t_yy_detail (ksrq);

-- Stylists' working hours: one period a weekday (xq 1 Monday .. 7 Sunday), in minutes from
-- midnight. A weekday without a row is a day off.
CREATE TABLE t_yy_gzsj (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    userid   INTEGER,
    xq       INTEGER,
    ksfz     INTEGER,
    jsfz     INTEGER
);
CREATE INDEX ix_yy_gzsj_userid_xq ON t_yy_gzsj (userid, xq);

-- Periods a stylist takes no bookings (holiday, break).
CREATE TABLE t_yy_zt (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    userid   INTEGER,
    ksrq     TEXT,
    jsrq     TEXT,
    bz       TEXT
);
CREATE INDEX ix_yy_zt_userid_ksrq ON t_yy_zt (userid, ksrq);

-- The reasons offered for a cancel or a no-show.
CREATE TABLE t_yy_yy (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    yy       TEXT
);

---------------------------------------------------------------------------------------------
-- Views. Joins to names are LEFT JOINs: a deleted item, member, customer or user must not
-- hide a bill line or a record from the reports.
---------------------------------------------------------------------------------------------

-- Users without their password hash, looked up by name.
CREATE VIEW t_user_info_detail AS
SELECT u.userid, u.userbh, u.name, u.pym, u.bm, u.sex, u.sfz, u.age, u.csrq, u.sgrq, u.zw,
       u.jbgz, u.jt, u.bz
FROM t_user_info u;

-- User ids in use, for drawing the next one.
CREATE VIEW t_user_id AS
SELECT userid, userbh, name FROM t_user_info;

-- Log rows with the operator's name.
CREATE VIEW t_log_detail AS
SELECT l.id, l.czrq, l.userid, u.name, l.czzy
FROM t_log l
LEFT JOIN t_user_info u ON u.userid = l.userid;

-- Bill numbers in use: headers only, since lines are written before their header.
CREATE VIEW t_bseqid AS
SELECT bseqid FROM t_bill_header;

-- Bills with the customer's name, the operator's (name) and the handler's (jbrname).
CREATE VIEW t_header AS
SELECT h.bseqid, h.ywlx, h.companyid, c.companyinfo, h.card, h.zdzk, h.zkje, h.amount,
       h.yjs, h.wjs, h.yhje, h.mlje, h.czje, h.xjje, h.ylje, h.ssje, h.zlje,
       h.userid, u.name, h.jbrid, j.name AS jbrname, h.store, h.fsrq, h.czrq,
       h.jfamount, h.kdsl, h.bz, h.jfjs, h.xfcsjs, h.qxjb, h.qxfsrq
FROM t_bill_header h
LEFT JOIN t_company_info c ON c.companyid = h.companyid
LEFT JOIN t_user_info u ON u.userid = h.userid
LEFT JOIN t_user_info j ON j.userid = h.jbrid;

-- Bill lines with their header, item, customer, member, operator (name) and sales guide
-- (cxyname). jf is the line's points, hyjf the member's current points, zy the bill memo.
CREATE VIEW t_detail AS
SELECT d.id, d.bseqid, d.ywlx, d.goodsid, g.goods, g.spec, g.unit, g.company, g.color,
       g.class, g.pym, g.tm, g.zbtm, d.price, d.total, d.amount, d.cb, d.ml, d.mll, d.jjtc,
       d.jf, d.jfbs, d.store, d.fsrq, d.czrq, d.tjyf, d.bz,
       d.userid, u.name, d.cxyid, x.name AS cxyname, h.jbrid, j.name AS jbrname,
       d.companyid, c.companyinfo, d.memberid, h.card, m.member, m.jf AS hyjf,
       h.zdzk, h.zkje, h.ssje, h.zlje, h.xjje, h.ylje, h.czje, h.mlje, h.yhje,
       h.amount AS bamount, h.jfamount, h.jfjs, h.xfcsjs, h.qxjb, h.bz AS zy
FROM t_bill_detail d
LEFT JOIN t_bill_header h ON h.bseqid = d.bseqid
LEFT JOIN t_goods_info g ON g.goodsid = d.goodsid
LEFT JOIN t_company_info c ON c.companyid = d.companyid
LEFT JOIN t_member m ON m.memberid = d.memberid
LEFT JOIN t_user_info u ON u.userid = d.userid
LEFT JOIN t_user_info x ON x.userid = d.cxyid
LEFT JOIN t_user_info j ON j.userid = h.jbrid;

-- Bill lines for the statistics sums, with item data and the cashier's name.
CREATE VIEW t_detail_detail AS
SELECT d.bseqid, d.ywlx, d.goodsid, g.goods, g.spec, g.unit, g.color, g.company, g.class,
       d.price, d.total, d.amount, d.jjtc, d.cb, d.ml, d.mll, d.fsrq, d.store,
       d.userid, u.name, d.cxyid, d.memberid
FROM t_bill_detail d
LEFT JOIN t_goods_info g ON g.goodsid = d.goodsid
LEFT JOIN t_user_info u ON u.userid = d.userid;

-- Bill lines that have a sales guide, keyed by the guide: userid and name are the guide's.
CREATE VIEW t_cxy_detail AS
SELECT d.cxyid AS userid, x.name, d.bseqid, d.ywlx, d.goodsid, d.total, d.amount, d.jjtc,
       d.cb, d.ml, d.fsrq, d.userid AS syyid
FROM t_bill_detail d
LEFT JOIN t_user_info x ON x.userid = d.cxyid
WHERE d.cxyid <> 0;

-- Stock over all stores with the item's name and unit.
CREATE VIEW t_stock_detail AS
SELECT s.goodsid, g.goods, g.spec, g.unit, g.class, g.pym, s.total, s.amount, s.price
FROM t_stock s
LEFT JOIN t_goods_info g ON g.goodsid = s.goodsid;

-- Stock by store with the item's data.
CREATE VIEW t_store_detail AS
SELECT s.store, s.goodsid, g.goods, g.spec, g.unit, g.class, g.pym, s.total, s.amount,
       s.price
FROM t_store s
LEFT JOIN t_goods_info g ON g.goodsid = s.goodsid;

-- Movement totals with the item's data.
CREATE VIEW t_jxc_detail AS
SELECT j.goodsid, g.goods, g.spec, g.unit, g.class, j.totalqc, j.amountqc, j.totalcg,
       j.amountcg, j.totaltj, j.amounttj, j.totalxs, j.amountxs, j.totalls, j.amountls,
       j.totalby, j.amountby, j.totalyk, j.amountyk, j.totalyd, j.amountyd, j.total,
       j.amount, j.ml, j.mll, j.lsml, j.lsmll
FROM t_jxc j
LEFT JOIN t_goods_info g ON g.goodsid = j.goodsid;

-- Members without the photo: ids for drawing the next one, cards for the duplicate test.
CREATE VIEW t_member_id AS
SELECT memberid, card, member, pym, sex, age, csrq, sfz, sj, dh, address, hydj, djzk, jf,
       ydjf, dzqb, czcs, kycs, xfcs, jdrq, ty, bz
FROM t_member;

-- Item ids in use.
CREATE VIEW t_goods_id AS
SELECT goodsid, goods FROM t_goods_info;

-- Customer ids in use.
CREATE VIEW t_company_id AS
SELECT companyid, companyinfo FROM t_company_info;

-- Member journal with the member (by card) and the operator's name.
CREATE VIEW t_member_gz_detail AS
SELECT z.id, z.fsrq, z.card, m.member, m.memberid, m.pym, m.sj, m.sfz, m.dh, m.hydj,
       z.cznr, z.amount, z.xfjf, z.xfqb, z.xfcs, z.dhzp, z.total, z.xcard, z.bz, z.bseqid,
       z.userid, u.name
FROM t_member_gz z
LEFT JOIN t_member m ON m.card = z.card
LEFT JOIN t_user_info u ON u.userid = z.userid;

-- Bill lines of members with the member and the item. The card is the member's current
-- one, or the bill's when the member is gone.
CREATE VIEW t_member_detail AS
SELECT d.memberid, COALESCE(m.card, h.card) AS card, m.member, m.pym, m.sj, d.bseqid,
       d.ywlx, d.fsrq, g.class, d.goodsid, g.goods, g.spec, g.unit, g.company, g.color,
       d.total, d.price, d.amount, d.ml, d.mll, d.cb, d.jjtc, d.bz, d.userid
FROM t_bill_detail d
LEFT JOIN t_bill_header h ON h.bseqid = d.bseqid
LEFT JOIN t_member m ON m.memberid = d.memberid
LEFT JOIN t_goods_info g ON g.goodsid = d.goodsid
WHERE d.memberid IS NOT NULL;

-- Bill lines of members for the per-member sums.
CREATE VIEW t_member_hz AS
SELECT memberid, card, member, pym, sj, bseqid, ywlx, fsrq, class, goodsid, goods, spec,
       unit, company, color, total, price, amount, ml, mll, cb, jjtc, bz
FROM t_member_detail;

-- Strategy prices with the item's data. price is the strategy price, xsj the item's own.
CREATE VIEW t_goods_price_detail AS
SELECT p.id, p.goodsid, p.jgclid, p.jgcl, p.price, g.goods, g.pym, g.class, g.spec, g.unit,
       g.company, g.color, g.tm, g.zbtm, g.price AS xsj
FROM t_goods_price p
LEFT JOIN t_goods_info g ON g.goodsid = p.goodsid;

-- Strategy numbers in use.
CREATE VIEW t_price_cl_id AS
SELECT jgclid, jgcl FROM t_price_cl;

-- Strategies with the prices filed under them.
CREATE VIEW t_price_cl_detail AS
SELECT c.jgclid, c.jgcl, p.goodsid, g.goods, p.price
FROM t_price_cl c
LEFT JOIN t_goods_price p ON p.jgcl = c.jgcl
LEFT JOIN t_goods_info g ON g.goodsid = p.goodsid;

-- Customers, for the duplicate-name test.
CREATE VIEW t_company_info_detail AS
SELECT companyid, companyinfo, khmc, pym, address, khh, zh, khxm, sh, sf, bz, amountys,
       ysyjs, amountyf, yfyjs
FROM t_company_info;

-- Handlers: any user may act as one.
CREATE VIEW t_jbr AS
SELECT userid AS jbrid, userid, userbh, name, bm FROM t_user_info;

-- Bills with their handler's name.
CREATE VIEW t_jbr_detail AS
SELECT h.bseqid, h.ywlx, h.fsrq, h.jbrid, j.name, h.amount
FROM t_bill_header h
LEFT JOIN t_jbr j ON j.jbrid = h.jbrid;

-- Income and expense records with the counterparty and the handler. The handler's name is
-- given both as name and under the grid's field name "t_jbr.name".
CREATE VIEW t_sz_detail_detail AS
SELECT s.id, s.szlb, s.szxm, s.companyid, c.companyinfo, c.pym, s.amount, s.yhje, s.sr,
       s.srzh, s.zc, s.zczh, s.jsbseqid, s.bseqid, s.jsfs, s.jbrid, t_jbr.name,
       t_jbr.name AS "t_jbr.name", s.userid, s.fsrq, s.kprq, s.bz
FROM t_sz_detail s
LEFT JOIN t_company_info c ON c.companyid = s.companyid
LEFT JOIN t_jbr ON t_jbr.jbrid = s.jbrid;

-- Settlement numbers in use.
CREATE VIEW t_js_bseqid AS
SELECT jsbseqid FROM t_js_detail;

-- Settlement documents with the counterparty, operator and handler names.
CREATE VIEW t_js_detail_detail AS
SELECT s.id, s.jsbseqid, s.jslx, s.ywlx, s.companyid,
       COALESCE(c.companyinfo, s.companyinfo) AS companyinfo, c.pym, s.amount, s.jsamount,
       s.yjs, s.wjs, s.userid, u.name, s.jbrid, j.name AS jbrname, s.fsrq, s.czrq, s.bz
FROM t_js_detail s
LEFT JOIN t_company_info c ON c.companyid = s.companyid
LEFT JOIN t_user_info u ON u.userid = s.userid
LEFT JOIN t_user_info j ON j.userid = s.jbrid;

-- Settlement totals per day, kind and counterparty.
CREATE VIEW t_js_detail_hz AS
SELECT s.fsrq, s.ywlx, s.jslx, s.companyid, c.companyinfo, COUNT(*) AS bs,
       SUM(s.amount) AS amount, SUM(s.jsamount) AS jsamount, SUM(s.yjs) AS yjs,
       SUM(s.wjs) AS wjs
FROM t_js_detail s
LEFT JOIN t_company_info c ON c.companyid = s.companyid
GROUP BY s.fsrq, s.ywlx, s.jslx, s.companyid, c.companyinfo;

---------------------------------------------------------------------------------------------
-- The money journal
---------------------------------------------------------------------------------------------

-- One entry per event that moves money, a bill, a member's balances or the drawer, appended in
-- the event's own transaction and never changed. hash is SHA-256 over the entry's fields and
-- prevhash, the hash of the entry before it.
CREATE TABLE t_journal (
    seq         INTEGER PRIMARY KEY,
    czrq        TEXT NOT NULL,
    till        TEXT NOT NULL DEFAULT '',
    userid      INTEGER DEFAULT 0,
    username    TEXT DEFAULT '',
    kind        TEXT NOT NULL,
    object      TEXT DEFAULT '',
    bseqid      INTEGER DEFAULT 0,
    jsbseqid    INTEGER DEFAULT 0,
    card        TEXT DEFAULT '',
    lines       INTEGER DEFAULT 0,
    amount      REAL DEFAULT 0,
    receivable  REAL DEFAULT 0,
    cash        REAL DEFAULT 0,
    bank        REAL DEFAULT 0,
    wallet      REAL DEFAULT 0,
    changegiven REAL DEFAULT 0,
    points      REAL DEFAULT 0,
    uses        INTEGER DEFAULT 0,
    balances    INTEGER DEFAULT 0,
    jfafter     REAL DEFAULT 0,
    dzqbafter   REAL DEFAULT 0,
    kycsafter   INTEGER DEFAULT 0,
    reason      TEXT DEFAULT '',
    detail      TEXT DEFAULT '',
    prevhash    TEXT NOT NULL,
    hash        TEXT NOT NULL
);
CREATE INDEX ix_journal_czrq ON t_journal (czrq);
