-- Shopdesk schema for the embedded engine (SQLite 3).
-- Kept column for column in step with its sibling script; only type spellings and
-- identity syntax differ. Names stay unquoted so they match without regard to case.
-- Each statement ends with ';' at the end of a line: the loader splits there.
-- A comment at the end of a column's line reaches the engine with its statement. It holds no
-- semicolon (the loader splits there), no quote or colon (the server's runner reads placeholders
-- outside quotes) and no comma (SQLite cuts a dropped last column from the comma before it).

-- One row per sold, returned or concession line; shifts are ranges of id, so ids are never reused.
CREATE TABLE sale_table (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    barcode    VARCHAR(50),  -- 0x00 on the concession line
    goodsname  VARCHAR(64),  -- name and unit as sold (four blanks apart)
    number     REAL,         -- quantity in base units (negative on a return)
    saleprice  REAL,         -- unit price
    allprice   REAL,         -- line amount after discounts
    Taxs       REAL,         -- tax of the line
    saledate   DATE,         -- day of the sale without a time of day
    SaleTime   TEXT,         -- time of day as 24-hour text with seconds
    Memo       VARCHAR(60),  -- kind of line (Retail Sale / SaleReturn / Rounding)
    PresonSale VARCHAR(50),  -- user number of the cashier
    jinshouren VARCHAR(20),  -- name of the salesperson (empty for none)
    MemberId   INTEGER,      -- Auid of the member card (0 or empty for none)
    GuidSign   TEXT,         -- braced GUID (the key the head office acknowledges)
    ShangZhuan INTEGER,      -- 1 written / 2 acknowledged by the head office
    ComputerNo TEXT,         -- terminal mark (01 to 20) of the counter
    SaleSeries VARCHAR(200), -- sale number (SA + terminal mark + daily counter)
    CashType   INTEGER,      -- payment type (1 cash / 2 visa / 3 coupon / 4 other)
    StockPrice REAL          -- cost price of the item at the sale
);

-- The goods, one row an item.
CREATE TABLE base_table (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    barcode   VARCHAR(50),       -- 0x00 is the concession pseudo item
    goodsname VARCHAR(50),
    unit      VARCHAR(10),       -- name of the base unit
    number    REAL,              -- base stock that the stock computation starts from
    INprice   REAL,              -- cost price
    price     REAL,              -- selling price
    -- Listed only: the till takes its dated prices from CtmemberPrice.
    Tprice    REAL,              -- special price
    Cprice    REAL,              -- promotion price
    Mprice    REAL,              -- member price (also on labels)
    pifajia   REAL,              -- wholesale price (line price of wholesale documents)
    ProKindId VARCHAR(50),       -- selfid of the category in ProKind
    guige     VARCHAR(20),       -- specification (shown as Spec)
    unit2     VARCHAR(20),       -- second (larger) unit
    beilv     INTEGER,           -- how many unit make one unit2
    shangxian REAL,              -- upper stock limit of the alert (0 or empty is unset)
    xiaxian   REAL,              -- lower stock limit of the alert (0 or empty is unset)
    Tax1      INTEGER DEFAULT 0, -- 1 when tax 1 (named and rated in the options) applies
    Tax2      INTEGER DEFAULT 0, -- 1 when tax 2 applies
    Ypdm      INTEGER,           -- 1 when longer barcodes begin with it (a scan asks which)
    Pinyin    VARCHAR(100)       -- unused (nothing reads or writes it)
);

-- Further barcodes and packing units of an item.
CREATE TABLE BaseDetail (
    Mid      INTEGER, -- id of the item in base_table
    Barcode  TEXT,    -- the further barcode
    Danwei   TEXT,    -- name of the packing unit (from UnitInfo)
    huanSuan REAL,    -- base units in one packing unit
    xiaojia  REAL     -- retail price of one packing unit
);

-- The category tree, under the root 1 named Categories.
CREATE TABLE ProKind (
    -- The id grows by three digits a level: 1, 101, 101001.
    selfid   TEXT NOT NULL PRIMARY KEY,
    Parentid TEXT, -- selfid of the parent (0 for the root)
    NameInfo TEXT  -- category name
);

-- Names of the packing units.
CREATE TABLE UnitInfo (
    UnitNO   INTEGER NOT NULL PRIMARY KEY, -- a new one is the largest plus 1
    UnitName TEXT
);

-- Heads of the stock documents.
-- Out_Sign sits in the head only, so joins with the lines can name it unqualified; '*' makes a new
-- document count in stock without the program writing it.
CREATE TABLE InProduct (
    Inpid    INTEGER PRIMARY KEY AUTOINCREMENT,
    Pan_sn   VARCHAR(60),           -- document number (type prefix and four digits)
    Pan_date DATE,                  -- document date
    Memo     VARCHAR(200),          -- comments
    -- Document type: 1 purchase, 2 export to a branch, 3 scrap, 4 stock initial,
    -- 5 purchase return, 6 wholesale, 7 wholesale return, 8 received, 9 delivered.
    Jinhuo   INTEGER,
    SuppId   INTEGER,               -- auid of the supplier (purchase orders only)
    SuppName TEXT,                  -- allName of the supplier as copied at saving
    Out_Sign VARCHAR(1) DEFAULT '*' -- * counts in stock (set by this default only)
);

-- Lines of the stock documents.
CREATE TABLE InProduct_Salve (
    SalveID   INTEGER PRIMARY KEY AUTOINCREMENT,
    InPid     INTEGER,     -- Inpid of the head
    barcode   VARCHAR(60), -- main barcode of the item
    goodsname VARCHAR(60),
    unit      VARCHAR(10),
    price     REAL,        -- written by nothing (the line price is INprice)
    INprice   REAL,        -- unit price (wholesale on types 6 and 7 else cost)
    InNumber  REAL,        -- positive quantity (the type gives the sign)
    Memo      VARCHAR(200) -- remark of the line
);

-- Heads of the stocktake sheets.
CREATE TABLE PAN_MAIN (
    PanId    INTEGER PRIMARY KEY AUTOINCREMENT,
    Pan_SN   TEXT,                  -- sheet number (SA and four digits)
    Pan_date DATE,                  -- date of the sheet
    Memo     TEXT,                  -- comments
    Out_Sign VARCHAR(1) DEFAULT '*' -- * counts in stock (set by this default only)
);

-- Lines of the stocktake sheets.
CREATE TABLE PAN_salve (
    PanSalveID  INTEGER PRIMARY KEY AUTOINCREMENT,
    PanID       INTEGER, -- PanId of the head
    barcode     TEXT,    -- main barcode of the item
    goodsname   TEXT,
    unit        TEXT,
    Old_Number  REAL,    -- book quantity when the line was made
    Fact_Number REAL,    -- counted quantity
    Diff_Number REAL,    -- counted less book (the quantity that enters stock)
    Memo        TEXT     -- remark of the line
);

-- The suppliers.
CREATE TABLE suppliers (
    auid            INTEGER PRIMARY KEY AUTOINCREMENT,
    allName         TEXT, -- name
    lianxiren       TEXT, -- contact person
    tel             TEXT, -- telephone
    dezhi           TEXT, -- address
    movetel         TEXT, -- mobile telephone
    fax             TEXT,
    kaihuyinheng    TEXT, -- bank
    youbian         TEXT, -- post code
    yinhuegzhanghao TEXT, -- bank account
    suihao          TEXT, -- tax number
    Email           TEXT,
    wangzhi         TEXT, -- web address
    beizhu          TEXT  -- comments
);

-- Member cards.
CREATE TABLE CtMember (
    -- MemberId of sale_table holds this.
    Auid       INTEGER PRIMARY KEY AUTOINCREMENT,
    CtMemberNO VARCHAR(50),       -- card number
    CtName     VARCHAR(20),       -- name
    CtSex      VARCHAR(10),       -- sex
    CtAge      DATE,              -- birthday (not an age)
    CtHomeAddr VARCHAR(100),      -- home address
    CtTel      VARCHAR(50),       -- telephone
    CtLevel    INTEGER,           -- level 1 to 3 (CtNO of CtMemberRule)
    CtActivate INTEGER DEFAULT 0, -- 1 active (set on new cards and not checked by the till)
    CtMemo     VARCHAR(100)       -- remark
);

-- The three member levels.
CREATE TABLE CtMemberRule (
    CtNO          INTEGER NOT NULL PRIMARY KEY, -- level (1 gold / 2 argentine / 3 public)
    CtUpdateLevel REAL,                         -- sales total above which a member rises to it
    Ctzhekou      REAL DEFAULT 1                -- price factor of the level (1 gives no discount)
);

-- Dated prices of an item.
CREATE TABLE CtmemberPrice (
    Auid      INTEGER PRIMARY KEY AUTOINCREMENT,
    Barcode   VARCHAR(100), -- barcode of the item
    Tprice    REAL,         -- the price
    TypePrice INTEGER,      -- 1 member (card sales only) / 2 abatement / 3 special
    BeginDate DATE,         -- first day the price holds
    EndDate   DATE,         -- last day the price holds
    Ctmemo    VARCHAR(100)  -- remark
);

-- Points given away as gifts, one row a gift.
CREATE TABLE JifenZengsong (
    SendDate TIMESTAMP,             -- date and time of the gift
    MemberNo VARCHAR(100) NOT NULL, -- CtMemberNO of the member
    jiFenShu REAL,                  -- points the gift cost
    Beizhu   TEXT                   -- what was given
);

-- The users.
CREATE TABLE worker_table (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    workername  TEXT,              -- user number and not a name (1 is the administrator)
    UserName    VARCHAR(50),       -- display name
    password    TEXT,              -- enciphered password
    Shuoyinyuan INTEGER DEFAULT 0, -- 1 for a cashier (who logs in on a till only)
    Memo        TEXT               -- remark
);

-- Rights, one row a user and rights code.
CREATE TABLE Access (
    AcID       INTEGER PRIMARY KEY AUTOINCREMENT,
    WorkeName  VARCHAR(60),       -- user number
    AccessName VARCHAR(60),       -- name of the right in the rights editor
    AccessCode INTEGER,           -- rights code
    control    INTEGER DEFAULT 0, -- 1 grants the right (the only flag the program asks)
    New        INTEGER DEFAULT 0, -- kept for the check but never asked
    Edit       INTEGER DEFAULT 0, -- kept for the check but never asked
    Del        INTEGER DEFAULT 0  -- kept for the check but never asked
);

-- Shifts, from the first checkout to the handover.
CREATE TABLE AcrossWork (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    SaleStartId INTEGER,     -- first sale_table id the shift can hold
    StDate      TIMESTAMP,   -- when the shift opened
    EnDate      TIMESTAMP,   -- when it was handed over (empty while open)
    Userid      VARCHAR(50), -- user number of the cashier
    ispass      INTEGER      -- 0 open / 1 closed by a handover
);

-- Shift handovers, one row a handover.
CREATE TABLE JiaoJieban (
    Danhao      TEXT,    -- handover number (JB and date and time digits)
    UserId      TEXT,    -- user number of the cashier
    mData       DATE,    -- day of the handover
    daoban      TEXT,    -- work time chosen (Morning / Afternoon ...)
    xiaoshouNum REAL,    -- quantity sold
    xiaoshouAmt REAL,    -- amount sold
    tuihuoNum   REAL,    -- quantity returned (positive)
    tuihuoAmt   REAL,    -- amount returned (positive)
    mMemo       TEXT,    -- print and start times and the taxes as text
    ShangZhuan  INTEGER, -- written as 1 and read by nothing
    Sale_StId   INTEGER, -- first sale_table id of the shift
    Sale_EnId   INTEGER  -- last sale_table id of the shift (empty for none)
);

-- Held bills, one row a bill, never removed.
CREATE TABLE GuadanMain (
    auid    INTEGER PRIMARY KEY AUTOINCREMENT,
    Danhao  TEXT,      -- bill number (DAN + date and time digits + random number)
    DanDate TIMESTAMP, -- when the bill was first held
    Can     INTEGER,   -- 1 held and listed / 0 taken back or deleted
    -- The sale screen a recalled bill is on; null while it waits in the list.
    ScreenSign TEXT
);

-- Lines of the held bills, kept after the bill is taken.
CREATE TABLE GuadanDetail (
    auid       INTEGER PRIMARY KEY AUTOINCREMENT,
    Danhao     TEXT, -- number of the held bill
    barcode    TEXT,
    GoodNames  TEXT, -- name and unit (four blanks apart)
    Danwei     TEXT, -- the quantity as typed (not a unit)
    shuliang   REAL, -- quantity
    Danjia     REAL, -- unit price
    Xiaoji     REAL, -- line total
    HuanSuan   REAL, -- base units in one unit of the line
    Taxs       REAL, -- tax of the line
    StockPrice REAL, -- cost price of the item
    JingShou   TEXT, -- salesperson of the bill
    MemberNO   TEXT, -- card number of the bill (empty for none)
    shuoMing   TEXT  -- never written
);

-- Receipt rows, kept empty: the till builds its receipts in memory, nothing reads or writes it.
CREATE TABLE temp (
    goodsname TEXT, -- name and unit (four blanks apart)
    number    REAL, -- quantity
    price     REAL, -- unit price
    allprice  REAL  -- line total
);

-- Staged sale lines: nothing fills it, only the barcode change renames barcodes in it.
CREATE TABLE Sletmp (
    barcode    VARCHAR(50),
    goodsname  VARCHAR(64),
    number     REAL,
    PresonSale VARCHAR(50), -- user number of the cashier
    SalePrice  REAL,        -- unit price
    AllPrice   REAL,        -- line amount
    Memo       VARCHAR(60), -- kind of line as in sale_table
    SaleDate   DATE,
    MemberId   INTEGER,     -- Auid of the member card
    jinshouren VARCHAR(20), -- name of the salesperson
    Gud        TEXT         -- never written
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
CREATE INDEX ix_base_table_goodsname ON base_table (goodsname);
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

-- The items whose stock lies above their upper or below their lower limit. A limit that is NULL
-- or 0 was never set (the goods list's "is null" filters count 0 as not set too): it bounds
-- nothing and shows empty. WarnSide is 1 above the upper limit, -1 below the lower one.
CREATE VIEW Stockwarning AS
SELECT Barcode AS barcode, goodsname, unit, Shangxian, xiaXian, Qty, Price,
       CASE WHEN Qty > Shangxian THEN 1 ELSE -1 END AS WarnSide
FROM (SELECT Barcode, goodsname, unit, NULLIF(shangxian, 0) AS Shangxian,
             NULLIF(xiaxian, 0) AS xiaXian, Qty, Price
      FROM StockInfo) i
WHERE Qty > Shangxian OR Qty < xiaXian;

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
