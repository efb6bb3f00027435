-- Shopdesk schema for the embedded engine (SQLite 3).
-- Kept column for column in step with its sibling script; only type spellings and
-- identity syntax differ. Names stay unquoted so they match without regard to case.
-- Each statement ends with ';' at the end of a line: the loader splits there.

-- One row per sold, returned or concession line; shifts are ranges of id, so ids are never reused.
CREATE TABLE sale_table (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    barcode    VARCHAR(50),
    goodsname  VARCHAR(64),
    number     REAL,
    saleprice  REAL,
    allprice   REAL,
    Taxs       REAL,
    saledate   DATE,
    SaleTime   TEXT,
    Memo       VARCHAR(60),
    PresonSale VARCHAR(50),
    jinshouren VARCHAR(20),
    MemberId   INTEGER,
    GuidSign   TEXT,
    ShangZhuan INTEGER,
    ComputerNo TEXT,
    SaleSeries VARCHAR(200),
    CashType   INTEGER,
    StockPrice REAL
);

CREATE TABLE base_table (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    barcode   VARCHAR(50),
    goodsname VARCHAR(50),
    unit      VARCHAR(10),
    number    REAL,
    INprice   REAL,
    price     REAL,
    Tprice    REAL,
    Cprice    REAL,
    Mprice    REAL,
    pifajia   REAL,
    ProKindId VARCHAR(50),
    guige     VARCHAR(20),
    unit2     VARCHAR(20),
    beilv     INTEGER,
    shangxian REAL,
    xiaxian   REAL,
    Tax1      INTEGER DEFAULT 0,
    Tax2      INTEGER DEFAULT 0,
    Ypdm      INTEGER,
    Pinyin    VARCHAR(100)
);

CREATE TABLE BaseDetail (
    Mid      INTEGER,
    Barcode  TEXT,
    Danwei   TEXT,
    huanSuan REAL,
    xiaojia  REAL
);

CREATE TABLE ProKind (
    selfid   TEXT NOT NULL PRIMARY KEY,
    Parentid TEXT,
    NameInfo TEXT
);

CREATE TABLE UnitInfo (
    UnitNO   INTEGER NOT NULL PRIMARY KEY,
    UnitName TEXT
);

-- Out_Sign sits in the head only, so joins with the lines can name it unqualified; '*' makes a new
-- document count in stock without the program writing it.
CREATE TABLE InProduct (
    Inpid    INTEGER PRIMARY KEY AUTOINCREMENT,
    Pan_sn   VARCHAR(60),
    Pan_date DATE,
    Memo     VARCHAR(200),
    Jinhuo   INTEGER,
    SuppId   INTEGER,
    SuppName TEXT,
    Out_Sign VARCHAR(1) DEFAULT '*'
);

CREATE TABLE InProduct_Salve (
    SalveID   INTEGER PRIMARY KEY AUTOINCREMENT,
    InPid     INTEGER,
    barcode   VARCHAR(60),
    goodsname VARCHAR(60),
    unit      VARCHAR(10),
    price     REAL,
    INprice   REAL,
    InNumber  REAL,
    Memo      VARCHAR(200)
);

CREATE TABLE PAN_MAIN (
    PanId    INTEGER PRIMARY KEY AUTOINCREMENT,
    Pan_SN   TEXT,
    Pan_date DATE,
    Memo     TEXT,
    Out_Sign VARCHAR(1) DEFAULT '*'
);

CREATE TABLE PAN_salve (
    PanSalveID  INTEGER PRIMARY KEY AUTOINCREMENT,
    PanID       INTEGER,
    barcode     TEXT,
    goodsname   TEXT,
    unit        TEXT,
    Old_Number  REAL,
    Fact_Number REAL,
    Diff_Number REAL,
    Memo        TEXT
);

CREATE TABLE suppliers (
    auid            INTEGER PRIMARY KEY AUTOINCREMENT,
    allName         TEXT,
    lianxiren       TEXT,
    tel             TEXT,
    dezhi           TEXT,
    movetel         TEXT,
    fax             TEXT,
    kaihuyinheng    TEXT,
    youbian         TEXT,
    yinhuegzhanghao TEXT,
    suihao          TEXT,
    Email           TEXT,
    wangzhi         TEXT,
    beizhu          TEXT
);

CREATE TABLE CtMember (
    Auid       INTEGER PRIMARY KEY AUTOINCREMENT,
    CtMemberNO VARCHAR(50),
    CtName     VARCHAR(20),
    CtSex      VARCHAR(10),
    CtAge      DATE,
    CtHomeAddr VARCHAR(100),
    CtTel      VARCHAR(50),
    CtLevel    INTEGER,
    CtActivate INTEGER DEFAULT 0,
    CtMemo     VARCHAR(100)
);

CREATE TABLE CtMemberRule (
    CtNO          INTEGER NOT NULL PRIMARY KEY,
    CtUpdateLevel REAL,
    Ctzhekou      REAL DEFAULT 1
);

CREATE TABLE CtmemberPrice (
    Auid      INTEGER PRIMARY KEY AUTOINCREMENT,
    Barcode   VARCHAR(100),
    Tprice    REAL,
    TypePrice INTEGER,
    BeginDate DATE,
    EndDate   DATE,
    Ctmemo    VARCHAR(100)
);

CREATE TABLE JifenZengsong (
    SendDate TIMESTAMP,
    MemberNo VARCHAR(100) NOT NULL,
    jiFenShu REAL,
    Beizhu   TEXT
);

CREATE TABLE worker_table (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    workername  TEXT,
    UserName    VARCHAR(50),
    password    TEXT,
    Shuoyinyuan INTEGER DEFAULT 0,
    Memo        TEXT
);

CREATE TABLE Access (
    AcID       INTEGER PRIMARY KEY AUTOINCREMENT,
    WorkeName  VARCHAR(60),
    AccessName VARCHAR(60),
    AccessCode INTEGER,
    control    INTEGER DEFAULT 0,
    New        INTEGER DEFAULT 0,
    Edit       INTEGER DEFAULT 0,
    Del        INTEGER DEFAULT 0
);

CREATE TABLE AcrossWork (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    SaleStartId INTEGER,
    StDate      TIMESTAMP,
    EnDate      TIMESTAMP,
    Userid      VARCHAR(50),
    ispass      INTEGER
);

CREATE TABLE JiaoJieban (
    Danhao      TEXT,
    UserId      TEXT,
    mData       DATE,
    daoban      TEXT,
    xiaoshouNum REAL,
    xiaoshouAmt REAL,
    tuihuoNum   REAL,
    tuihuoAmt   REAL,
    mMemo       TEXT,
    ShangZhuan  INTEGER,
    Sale_StId   INTEGER,
    Sale_EnId   INTEGER
);

CREATE TABLE GuadanMain (
    auid    INTEGER PRIMARY KEY AUTOINCREMENT,
    Danhao  TEXT,
    DanDate TIMESTAMP,
    Can     INTEGER,
    -- The sale screen a recalled bill is on; null while it waits in the list.
    ScreenSign TEXT
);

CREATE TABLE GuadanDetail (
    auid       INTEGER PRIMARY KEY AUTOINCREMENT,
    Danhao     TEXT,
    barcode    TEXT,
    GoodNames  TEXT,
    Danwei     TEXT,
    shuliang   REAL,
    Danjia     REAL,
    Xiaoji     REAL,
    HuanSuan   REAL,
    Taxs       REAL,
    StockPrice REAL,
    JingShou   TEXT,
    MemberNO   TEXT,
    shuoMing   TEXT
);

-- Receipt dataset of the sale screen; filled on the client side only, never written.
CREATE TABLE temp (
    goodsname TEXT,
    number    REAL,
    price     REAL,
    allprice  REAL
);

CREATE TABLE Sletmp (
    barcode    VARCHAR(50),
    goodsname  VARCHAR(64),
    number     REAL,
    PresonSale VARCHAR(50),
    SalePrice  REAL,
    AllPrice   REAL,
    Memo       VARCHAR(60),
    SaleDate   DATE,
    MemberId   INTEGER,
    jinshouren VARCHAR(20),
    Gud        TEXT
);

CREATE UNIQUE INDEX ux_worker_table_workername ON worker_table (workername);
CREATE UNIQUE INDEX ux_access_user_code ON Access (WorkeName, AccessCode);
CREATE INDEX ix_base_table_barcode ON base_table (barcode);
-- A barcode names one item.
CREATE UNIQUE INDEX ux_base_table_barcode ON base_table (barcode);
CREATE INDEX ix_sale_table_saledate_series ON sale_table (saledate, SaleSeries);
CREATE INDEX ix_sale_table_saledate_id ON sale_table (saledate, id);
CREATE INDEX ix_sale_table_saleseries ON sale_table (SaleSeries);
CREATE INDEX ix_sale_table_guidsign ON sale_table (GuidSign);
CREATE INDEX ix_sale_table_presonsale_id ON sale_table (PresonSale, id);
-- One open shift per cashier, whichever counter opens it.
CREATE UNIQUE INDEX ux_acrosswork_open_userid ON AcrossWork (Userid) WHERE ispass = 0;
CREATE INDEX ix_basedetail_barcode ON BaseDetail (Barcode);
CREATE INDEX ix_basedetail_mid ON BaseDetail (Mid);
CREATE INDEX ix_ctmemberprice_barcode ON CtmemberPrice (Barcode);
CREATE UNIQUE INDEX ux_ctmember_ctmemberno ON CtMember (CtMemberNO);
CREATE INDEX ix_inproduct_salve_inpid ON InProduct_Salve (InPid);
CREATE INDEX ix_pan_salve_panid ON PAN_salve (PanID);
CREATE INDEX ix_guadandetail_danhao ON GuadanDetail (Danhao);
CREATE UNIQUE INDEX ux_guadanmain_danhao ON GuadanMain (Danhao);
CREATE INDEX ix_base_table_prokindid ON base_table (ProKindId);
-- A number is given once per kind; a writer whose number another terminal took draws again.
CREATE UNIQUE INDEX ux_inproduct_jinhuo_pan_sn ON InProduct (Jinhuo, Pan_sn);
CREATE UNIQUE INDEX ux_pan_main_pan_sn ON PAN_MAIN (Pan_SN);
-- One barcode's history (its ledger) is read through these.
CREATE INDEX ix_sale_table_barcode ON sale_table (barcode);
CREATE INDEX ix_inproduct_salve_barcode ON InProduct_Salve (barcode);
CREATE INDEX ix_pan_salve_barcode ON PAN_salve (barcode);

-- The stock of every item, computed live by the terms of the work tables: the base quantity, less
-- the sold, plus or minus the counted document lines by kind, plus the counted stocktake
-- differences. A null term adds nothing; when every term is null the stock is null. The pseudo
-- item "0x00" is no goods and is left out.
CREATE VIEW StockInfo AS
SELECT Barcode, goodsname, unit, Qty, InPrice, Qty * InPrice AS Amt, Price, Qty * Price AS Amt1,
       ProKindId, shangxian, xiaxian
FROM (SELECT b.barcode AS Barcode, b.goodsname AS goodsname, b.unit AS unit,
             CASE WHEN b.number IS NULL AND s.n IS NULL AND d.n IS NULL AND p.n IS NULL THEN NULL
                  ELSE COALESCE(b.number, 0) - COALESCE(s.n, 0) + COALESCE(d.n, 0)
                       + COALESCE(p.n, 0) END AS Qty,
             b.INprice AS InPrice, b.price AS Price, b.ProKindId AS ProKindId,
             b.shangxian AS shangxian, b.xiaxian AS xiaxian
      FROM base_table b
      LEFT JOIN (SELECT barcode, SUM(number) AS n FROM sale_table GROUP BY barcode) s
             ON s.barcode = b.barcode
      LEFT JOIN (SELECT l.barcode AS barcode,
                        SUM(CASE WHEN h.Jinhuo IN (1, 4, 7, 8) THEN l.InNumber
                                 WHEN h.Jinhuo IN (2, 3, 5, 6, 9) THEN -l.InNumber END) AS n
                 FROM InProduct_Salve l JOIN InProduct h ON h.Inpid = l.InPid
                 WHERE h.Out_Sign = '*' GROUP BY l.barcode) d
             ON d.barcode = b.barcode
      LEFT JOIN (SELECT t.barcode AS barcode, SUM(t.Diff_Number) AS n
                 FROM PAN_salve t JOIN PAN_MAIN m ON m.PanId = t.PanID
                 WHERE m.Out_Sign = '*' GROUP BY t.barcode) p
             ON p.barcode = b.barcode
      WHERE b.barcode <> '0x00') k;

-- An item with every supplier whose purchase orders brought it in.
CREATE VIEW StockSup AS
SELECT i.Barcode, i.goodsname, i.unit, i.Qty, i.InPrice, i.Amt, i.Price, i.Amt1, i.ProKindId,
       u.allName AS allname
FROM StockInfo i
JOIN suppliers u ON EXISTS (SELECT 1 FROM InProduct h JOIN InProduct_Salve l ON l.InPid = h.Inpid
                            WHERE h.Jinhuo = 1 AND h.SuppId = u.auid AND l.barcode = i.Barcode);

-- The items whose stock lies above their upper or below their lower limit; a null limit is no
-- bound.
CREATE VIEW Stockwarning AS
SELECT Barcode AS barcode, goodsname, unit, shangxian AS Shangxian, xiaxian AS xiaXian, Qty, Price
FROM StockInfo
WHERE (shangxian IS NOT NULL AND Qty > shangxian) OR (xiaxian IS NOT NULL AND Qty < xiaxian);

-- The root category; every category id descends from it.
INSERT INTO ProKind (selfid, Parentid, NameInfo)
VALUES ('1', '0', 'Categories');

-- The concession pseudo item, with the values the goods window gives it when it is missing.
INSERT INTO base_table (barcode, goodsname, unit, beilv, unit2, number, INprice, price, Tprice,
                        Cprice, Mprice, pifajia, ProKindId, guige, Ypdm, Tax1, Tax2)
VALUES ('0x00', 'Rounding(Discount)', 'One', 1, 'One', 0, 0, 1, 1, 1, 1, 1, '1', '0x00', 0, 0, 0);

-- The three member levels: 1 gold, 2 argentine, 3 public; factor 1 gives no discount.
INSERT INTO CtMemberRule (CtNO, CtUpdateLevel, Ctzhekou) VALUES (1, 0, 1);
INSERT INTO CtMemberRule (CtNO, CtUpdateLevel, Ctzhekou) VALUES (2, 0, 1);
INSERT INTO CtMemberRule (CtNO, CtUpdateLevel, Ctzhekou) VALUES (3, 0, 1);

-- User 1 is the administrator; an empty password enciphers to the empty text.
INSERT INTO worker_table (workername, UserName, password, Shuoyinyuan, Memo)
VALUES ('1', 'Administrator', '', 0, NULL);
