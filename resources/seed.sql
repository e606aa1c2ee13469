-- What a new data file starts with, run right after schema.sql.
-- The administrator's password is left null here: the program stores the hash of the
-- default password right after running this file.

-- Tree roots. They cannot be deleted and survive data initialisation.
INSERT INTO t_bmfl (bmmc, parentname, isbase, bz) VALUES ('全部', NULL, 1, NULL);
INSERT INTO t_goods_class (class, parentname, isbase, bz) VALUES ('全部', NULL, 1, NULL);
INSERT INTO t_kh_class (khmc, parentname, isbase, bz) VALUES ('全部', NULL, 1, NULL);
INSERT INTO t_store_info (store, parentname, isbase, bz) VALUES ('全部', NULL, 1, NULL);

-- The administrator.
INSERT INTO t_user_info (userid, userbh, name, pass, pym, bm)
VALUES (1, '1', '系统管理员', NULL, 'xtgly', '全部');

-- Every right, stored the way the rights editor saves a fully ticked tree: the root, then
-- each group followed by its rights, in the order of the tree.
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '全部权限');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '信息维护');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '收费项目');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '用户维护');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '权限管理');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '基础设置');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '备份恢复');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '数据初始化');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '会员维护');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '会员管理');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '会员跟踪');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '会员消费汇总');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '会员消费明细');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '销售业务');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '顾客消费');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '销售退回');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '钱箱款出入');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '顾客消费日统计');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '收银日汇总');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '收银员收银汇总');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '统计查询');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '单据目录');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '单据明细');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '零售汇总排行');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '零售出库明细');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '导购员零售汇总');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '收银员零售汇总');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '财务管理');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '客户管理');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '账户管理');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '收支一览表');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '银行存取');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '对外借入');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '对外借出');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '其它收入');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '其它支出');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '其它权限');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '钱箱出入款历史');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '预约管理');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '预约簿');
INSERT INTO t_user_qx (userid, qxmc) VALUES (1, '预约设置');

-- Reasons offered for cancelled bookings and no-shows.
INSERT INTO t_yy_yy (yy) VALUES ('顾客临时有事');
INSERT INTO t_yy_yy (yy) VALUES ('顾客联系不上');
INSERT INTO t_yy_yy (yy) VALUES ('员工请假');
INSERT INTO t_yy_yy (yy) VALUES ('重复预约');

-- Price strategies.
INSERT INTO t_price_cl (jgclid, jgcl) VALUES (1, '零售价');
INSERT INTO t_price_cl (jgclid, jgcl) VALUES (2, '会员价');

-- Settings row: no devices, male voice with one decimal, one point per yuan on the whole
-- bill, bill number printed on the receipt, two lines of paper feed. BBH stays null so
-- that the first login runs the upgrade.
INSERT INTO t_jbsz (
    DAYINJI, BINGKOU, BINGKOUJIEKOU, USBKOU, USBKOUJIEKOU,
    QIYONGGUXIAN, GUXIANJIEKOU, BOTELV,
    QIANXIANGJIEKOU, QIANXIANGJIEKOUONE, QIANXIANGJIEKOUTWO,
    YUNYINNAN, YUNYINNV, YUNYINWEISHU, GUANGBIAO,
    ZHENGDAN, ZHENGDANJIFEN, ZHENGDANBEISHU, DANPIN, DANPINBEISHU, TIAOMAQIANG,
    ZOUZHI, TAITOUONE, TAITOUTWO, YEWEIONE, YEWEITWO, YEWEITHREE, YEWEIFOUR,
    BSEQID, YOUHUI, ZHERANG,
    DANWEIMINGCHEN, ADDRESS, FUZEREN, DIANHUA, CHUANZHEN,
    KAIHUHANG, KAIHUZHANGHAO, KAIHUMINGCHENG,
    QIANXIANGYUE, JZBSEQID, ZUIHOUDENGLU, BBH
) VALUES (
    '', 0, '/dev/lp0', 0, '',
    0, 'COM1', '9600',
    '', 0, 0,
    1, 0, '1', 0,
    1, 1, 1, 0, 1, 0,
    '2', '欢迎光临', '', '谢谢惠顾', '欢迎再次光临', '', '',
    1, 0, 0,
    '', '', '', '', '',
    '', '', '',
    0, 0, NULL, NULL
);
