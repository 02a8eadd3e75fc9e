#!/usr/bin/env python3
"""Writes the shipped delivery-note templates into resources/Data/Template.

Layouts are described here in millimetres and written in the template
format's own units (pixels at 96 dpi). Run it again after changing a layout;
the files it writes are the ones the program ships.
"""
import os
from xml.sax.saxutils import quoteattr

OUT = os.path.join(os.path.dirname(__file__), '..', 'resources', 'Data', 'Template')
FONT = '宋体'
RED = '255'          # colours are BGR numbers in the format
BLACK = '0'


def px(mm):
    return round(mm * 96 / 25.4, 2)


def fmt(v):
    if isinstance(v, float):
        s = ('%.2f' % v).rstrip('0').rstrip('.')
        return s
    return str(v)


class El:
    def __init__(self, tag, **attrs):
        self.tag, self.attrs, self.children = tag, attrs, []

    def add(self, *cs):
        self.children.extend(cs)
        return self

    def xml(self, ind=0):
        pad = '  ' * ind
        a = ''.join(' %s=%s' % (k.replace('_', '.'), quoteattr(fmt(v), {'\n': '&#10;', '\r': '&#13;'}))
                    for k, v in self.attrs.items())
        if not self.children:
            return '%s<%s%s/>\n' % (pad, self.tag, a)
        return '%s<%s%s>\n%s%s</%s>\n' % (pad, self.tag, a, ''.join(c.xml(ind + 1) for c in self.children), pad, self.tag)


_n = {}


def uid(prefix):
    _n[prefix] = _n.get(prefix, 0) + 1
    return '%s%d' % (prefix, _n[prefix])


def memo(x, y, w, h, text, size=9, bold=False, align='haLeft', valign='vaCenter', frame=0, wrap=False,
         color=BLACK, name=None, fmtkind=None, fmtstr=None, fill=None):
    a = dict(Name=name or uid('Memo'), Left=px(x), Top=px(y), Width=px(w), Height=px(h),
             Font_Name=FONT, Font_Height=-round(size * 96 / 72), Font_Style=1 if bold else 0, Font_Color=color,
             HAlign=align, VAlign=valign, WordWrap='True' if wrap else 'False', Frame_Typ=frame, Frame_Width=1)
    if fill:
        a['Color'] = fill
    if fmtkind:
        a['DisplayFormat.Kind'] = fmtkind
        a['DisplayFormat.FormatStr'] = fmtstr
    a['Text'] = text
    return El('TfrxMemoView', **a)


def line(x, y, w, h=0, width=1):
    return El('TfrxLineView', Name=uid('Line'), Left=px(x), Top=px(y), Width=px(w), Height=px(h), Frame_Width=width)


def picture(name, x, y, w, h):
    return El('TfrxPictureView', Name=name, Left=px(x), Top=px(y), Width=px(w), Height=px(h),
              KeepAspectRatio='True', Center='True')


def band(tag, name, top, h, width, **extra):
    return El(tag, Name=name, Left=0, Top=px(top), Width=px(width), Height=px(h), **extra)


def F(ds, field):
    return '[%s."%s"]' % (ds, field)


M = lambda f: F('frxDsMain', f)
D = lambda f: F('frxDsDetail', f)
S = lambda f: F('frxDsSetting', f)
MONEY = ('fkNumeric', '%2.2n')
DATE = ('fkDateTime', 'yyyy年mm月dd日')

# The columns of the printed note: (heading, field, width share, alignment, format).
# Quantities and money stand right, where their digits line up.
COLUMNS = [
    ('货号', 'index', 0.06, 'haCenter', None),
    ('名 称 及 规 格', 'Product', 0.46, 'haLeft', None),
    ('单位', 'ProUnit', 0.08, 'haCenter', None),
    ('数量', 'Num', 0.11, 'haRight', None),
    ('单 价', 'Price', 0.13, 'haRight', MONEY),
    ('金  额', 'SubTotal', 0.16, 'haRight', MONEY),
]
MIN_PT = 7.5         # nothing printed smaller; the renderer never goes below 7


def col_edges(width):
    xs, x = [], 0.0
    for i, c in enumerate(COLUMNS):
        w = round(width * c[2], 1) if i < len(COLUMNS) - 1 else round(width - x, 1)
        xs.append((x, w))
        x += w
    return xs


def lines_mm(pt, n=1):
    # n lines of the Song face: 1.45 em apart, the last needing only its
    # glyphs (1.1 em), plus the cell's padding and a little slack.
    em = pt * 0.3528
    return round((n - 1) * 1.45 * em + 1.1 * em + 0.6 + 0.2, 1)


class Geometry:
    def __init__(self, paper_w, paper_h, margins, title_size, body, row_h, rows, logo, qr, sign_beside,
                 info_cols=3):
        self.paper_w, self.paper_h = paper_w, paper_h
        self.l, self.t, self.r, self.b = margins
        self.W = paper_w - self.l - self.r
        self.H = paper_h - self.t - self.b
        self.caption_w = 6.0
        self.table_w = self.W - self.caption_w - 1.0
        self.title_size, self.body, self.row_h, self.rows = title_size, body, row_h, rows
        self.logo, self.qr = logo, qr
        self.sign_beside = sign_beside      # signatures beside the remark, not below it
        self.info_cols = info_cols          # 3: two info rows; 2: three rows on narrow paper
        self.small = max(MIN_PT, body - 1)
        self.title_h = lines_mm(title_size)
        self.sub_h = lines_mm(body + 2)
        self.info_h = lines_mm(body)
        self.head_h = self.title_h + self.sub_h + self.info_h * (2 if info_cols == 3 else 3) + 1.0
        self.remark_h = lines_mm(self.small, 3)   # three lines of the bottom remark
        self.sign_h = lines_mm(body) + 1.0
        self.total_h = row_h
        if sign_beside:
            self.foot_h = self.total_h + max(self.remark_h, 2 * self.sign_h)
        else:
            self.foot_h = self.total_h + self.remark_h + self.sign_h
        self.pfoot_h = lines_mm(self.small)


def page_el(g, name):
    return El('TfrxReportPage', Name='Page1', PaperWidth=g.paper_w, PaperHeight=g.paper_h, Orientation='poPortrait',
              LeftMargin=g.l, RightMargin=g.r, TopMargin=g.t, BottomMargin=g.b)


def right_edge(g):
    # The copy caption stands upright down the right edge of every page, one
    # character per line as on carbon-copy forms; the shop's side remark runs
    # below it, turned to read bottom to top.
    lian_h = min(26.0, g.H - g.pfoot_h - 20)
    x = g.W - g.caption_w
    rr_top = lian_h + 2
    rr_h = g.H - g.pfoot_h - rr_top
    lian = memo(x, 0, g.caption_w, lian_h, '①存根联', size=g.body, bold=True, align='haCenter', valign='vaTop',
                wrap=True, name='mmLian')
    side = memo(x, rr_top, g.caption_w, rr_h, S('RightRemark'), size=g.small, align='haCenter', name='mmRightRemark')
    side.attrs['Rotation'] = 270
    return [lian, side]


def title_band(g, subtitle='送  货  单'):
    W = g.table_w
    # A page header, so every page of a long note carries its number and customer.
    b = band('TfrxPageHeader', 'PageHeader1', 0, g.head_h, g.W)
    lw, lh = g.logo
    b.add(picture('PicLogo', 0, 0, lw, lh))
    qs = g.qr
    b.add(picture('picQRCode', W - qs, 0, qs, qs))
    th, sh = g.title_h, g.sub_h
    b.add(memo(lw + 2, 0, W - lw - qs - 4, th, S('ReceiptTitle'), size=g.title_size, bold=True, align='haCenter'))
    b.add(memo(W / 2 - 30, th, 60, sh, subtitle, size=g.body + 2, bold=True, align='haCenter'))
    b.add(line(W / 2 - 16, th + sh - 0.4, 32, 0, 1))
    b.add(memo(W - qs - 62, th, 60, sh, 'NO. ' + M('DeliveryNO'), size=g.body + 1, bold=True, align='haRight',
               color=RED))
    y = th + sh + 1.0
    ih, bs = g.info_h, g.body
    name = memo(0, 0, 0, ih, '客户名称：' + M('CustomerName'), size=bs)
    contact = memo(0, 0, 0, ih, '联系方式：' + M('CustomerRealName') + ' / ' + M('CustomerPhone'), size=bs)
    date = memo(0, 0, 0, ih, '送货日期：' + M('DeliveryDate'), size=bs, fmtkind=DATE[0], fmtstr=DATE[1])
    maker = memo(0, 0, 0, ih, '制单人员：' + M('CreateRealName'), size=bs)
    address = memo(0, 0, 0, ih, '送货地址：' + M('CustomerAddress'), size=bs)
    if g.info_cols == 3:
        grid = [[(name, 0.36), (contact, 0.38), (date, 0.26)], [(address, 0.74), (maker, 0.26)]]
    else:
        grid = [[(name, 0.6), (maker, 0.4)], [(contact, 0.6), (date, 0.4)], [(address, 1.0)]]
    for r, row in enumerate(grid):
        x = 0.0
        for m, share in row:
            w = round(W * share, 1)
            m.attrs.update(Left=px(x), Top=px(y + r * ih), Width=px(w))
            b.add(m)
            x += w
    return b


def table_bands(g, fixed):
    cols = col_edges(g.table_w)
    hdr = band('TfrxHeader', 'Header1', 0, g.row_h, g.W)
    for (x, w), c in zip(cols, COLUMNS):
        hdr.add(memo(x, 0, w, g.row_h, c[0], size=g.body, bold=True, align='haCenter', frame=15, fill='15790320'))
    extra = dict(DataSetName='frxDsDetail', FixedRows='True' if fixed else 'False', PageMaxRow=g.rows)
    if fixed:
        extra['Child'] = 'Child1'
    md = band('TfrxMasterData', 'MasterData1', 0, g.row_h, g.W, **extra)
    for (x, w), c in zip(cols, COLUMNS):
        kind, fs = (c[4] or (None, None))
        md.add(memo(x, 0, w, g.row_h, D(c[1]), size=g.body, align=c[3], frame=15, wrap=c[1] == 'Product',
                    fmtkind=kind, fmtstr=fs))
    out = [hdr, md]
    if fixed:
        ch = band('TfrxChild', 'Child1', 0, g.row_h, g.W)
        for (x, w), c in zip(cols, COLUMNS):
            ch.add(memo(x, 0, w, g.row_h, '', size=g.body, frame=15))
        out.append(ch)
    return out


def signature(x, y, w, h, label, size):
    lw = min(w - 8, len(label) * size * 0.3528 + 2.5)
    return [memo(x, y, lw, h, label, size=size, valign='vaBottom'), line(x + lw, y + h - 0.8, w - lw - 2)]


def footer_band(g):
    W, bs = g.table_w, g.body
    cols = col_edges(W)
    f = band('TfrxFooter', 'Footer1', 0, g.foot_h, g.W)
    words_w = cols[2][0]          # under 货号 and 名称及规格
    money_x = cols[4][0]          # under 单价 and 金额
    th = g.total_h
    f.add(memo(0, 0, words_w, th, '合计金额：' + M('TotalMoneyBig'), size=bs, bold=True, frame=15))
    # The note's own remark (for forms without a remark column) between the two.
    f.add(memo(words_w, 0, money_x - words_w, th, M('Remark'), size=bs, frame=15, wrap=True))
    f.add(memo(money_x, 0, W - money_x, th, '￥' + M('TotalMoney'), size=bs, bold=True, align='haRight', frame=15,
               fmtkind=MONEY[0], fmtstr=MONEY[1]))
    y = th
    labels = ('客户单位及经手人（盖章）：', '送货单位及经手人（盖章）：')
    if g.sign_beside:
        rw = words_w
        f.add(memo(0, y, rw, g.foot_h - th, '备注：' + S('BottomRemark'), size=g.small, valign='vaTop', wrap=True,
                   frame=15, name='mmBottomRemark'))
        sx, sw = rw + 3, W - rw - 3
        for i, label in enumerate(labels):
            f.add(*signature(sx, y + i * g.sign_h, sw, g.sign_h, label, bs))
    else:
        f.add(memo(0, y, W, g.remark_h, '备注：' + S('BottomRemark'), size=g.small, valign='vaTop', wrap=True,
                   frame=15, name='mmBottomRemark'))
        y += g.remark_h
        for i, label in enumerate(labels):
            f.add(*signature(i * W / 2, y, W / 2, g.sign_h, label, bs))
    return f


def page_footer(g):
    pf = band('TfrxPageFooter', 'PageFooter1', 0, g.pfoot_h, g.W)
    pf.add(memo(g.table_w - 40, 0, 40, g.pfoot_h, '第 [Page#] 页 / 共 [TotalPages#] 页', size=g.small,
                align='haRight'))
    return pf


def stack(page):
    # Bands are laid out by kind; their Top only orders them in a designer.
    top = 0.0
    for b in page.children:
        b.attrs['Top'] = round(top, 2)
        top += float(b.attrs['Height']) + 20
    return page


def report(name, pages):
    r = El('TfrxReport', Version='4.0', ReportOptions_Name=name, ReportOptions_Author='砚溪开单宝')
    r.add(*pages)
    return r


def check(g, fixed):
    # A page that continues a note holds the page header, "承上页", the column
    # header, a page of rows and the footer; it must fit the paper.
    strip = 4.0
    rows = g.rows if fixed else 1
    need = g.head_h + strip + g.row_h * (rows + 1) + g.foot_h + g.pfoot_h
    assert need <= g.H + 0.01, (g.paper_w, g.paper_h, need, g.H)


def delivery(name, g, fixed):
    _n.clear()
    check(g, fixed)
    p = page_el(g, name)
    p.add(title_band(g).add(*right_edge(g)), *table_bands(g, fixed), footer_band(g), page_footer(g))
    return report(name, [stack(p)])


def receipt(name, g):
    # The note without its lines: header, total, remark and signatures.
    _n.clear()
    p = page_el(g, name)
    p.add(title_band(g).add(*right_edge(g)), footer_band(g), page_footer(g))
    return report(name, [stack(p)])


# The customer statement (对账单): A4, one row per note or receipt with the
# running balance, the opening balance as its first row.
STATEMENT_COLUMNS = [
    ('序号', 'LineNo', 0.05, 'haCenter'),
    ('日期', 'LineDate', 0.11, 'haCenter'),
    ('类型', 'Kind', 0.08, 'haCenter'),
    ('单号/方式', 'DocNO', 0.15, 'haCenter'),
    ('送货金额', 'Delivered', 0.11, 'haRight'),
    ('收款金额', 'Received', 0.11, 'haRight'),
    ('余额', 'Balance', 0.12, 'haRight'),
    ('备注', 'Remark', 0.27, 'haLeft'),
]


def statement(name, g):
    _n.clear()
    p = page_el(g, name)
    W, bs, rh = g.W, 9, 6.5
    xs, x = [], 0.0
    for i, c in enumerate(STATEMENT_COLUMNS):
        w = round(W * c[2], 1) if i < len(STATEMENT_COLUMNS) - 1 else round(W - x, 1)
        xs.append((x, w))
        x += w
    lw, lh = g.logo
    head = band('TfrxPageHeader', 'PageHeader1', 0, 40, W)
    head.add(picture('PicLogo', 0, 0, lw, lh))
    head.add(memo(lw + 2, 0, W - 2 * lw - 4, 9, S('DeliveryTitle'), size=g.title_size, bold=True, align='haCenter'))
    head.add(memo(W / 2 - 35, 10, 70, 8, '客  户  对  账  单', size=14, bold=True, align='haCenter'))
    head.add(line(W / 2 - 24, 18, 48, 0, 1))
    head.add(memo(0, 21, W * 0.55, 6, '客户名称：' + M('CustomerName'), size=10))
    head.add(memo(W * 0.55, 21, W * 0.45, 6, '对账期间：' + M('Period'), size=10, align='haRight'))
    head.add(memo(0, 27, W * 0.55, 6, '联系人：' + M('CustomerRealName') + '  ' + M('CustomerPhone'), size=10))
    head.add(memo(W * 0.55, 27, W * 0.45, 6, '打印日期：' + M('PrintDate'), size=10, align='haRight'))
    head.add(memo(0, 33, W, 6, '地址：' + M('CustomerAddress'), size=10))
    hdr = band('TfrxHeader', 'Header1', 0, rh, W)
    for (x, w), c in zip(xs, STATEMENT_COLUMNS):
        hdr.add(memo(x, 0, w, rh, c[0], size=bs, bold=True, align='haCenter', frame=15, fill='15790320'))
    md = band('TfrxMasterData', 'MasterData1', 0, rh, W, DataSetName='frxDsDetail', FixedRows='False',
              PageMaxRow=0)
    for (x, w), c in zip(xs, STATEMENT_COLUMNS):
        md.add(memo(x, 0, w, rh, D(c[1]), size=bs, align=c[3], frame=15))
    f = band('TfrxFooter', 'Footer1', 0, 4 * rh + 16, W)
    f.add(memo(0, 0, W, rh, '期初余额 ' + M('OpeningBalance') + '　　本期送货 ' + M('DeliveryTotal') + '（'
               + M('NoteCount') + ' 张）　　本期收款 ' + M('ReceiptTotal') + '（' + M('ReceiptCount') + ' 笔）',
               size=bs + 1, frame=15))
    f.add(memo(0, rh, 30, rh, '期末余额（大写）', size=bs + 1, bold=True, align='haCenter', frame=15))
    f.add(memo(30, rh, W - 80, rh, M('ClosingBalanceBig'), size=bs + 1, bold=True, frame=15))
    f.add(memo(W - 50, rh, 50, rh, M('ClosingBalanceText'), size=bs + 1, bold=True, frame=15))
    f.add(memo(0, 2 * rh, W, rh, '请核对以上往来明细，如有不符请于收到后七日内告知；无误请签字盖章后回传。', size=bs,
               frame=15))
    y, h = 3 * rh + 4, 10
    q = W / 3
    f.add(memo(0, y, q, h, '制表人：' + M('CreateRealName'), size=bs + 1, valign='vaBottom'))
    for i, label in enumerate(('对账单位（盖章）：', '客户确认（签字盖章）：')):
        x = q * (i + 1)
        lw2 = len(label) * (bs + 1) * 0.37 + 1
        f.add(memo(x, y, lw2, h, label, size=bs + 1, valign='vaBottom'))
        f.add(line(x + lw2, y + h - 0.8, q - lw2 - 4))
    pf = band('TfrxPageFooter', 'PageFooter1', 0, g.pfoot_h, W)
    pf.add(memo(0, 0, W - 34, g.pfoot_h, S('BottomRemark'), size=bs, wrap=True))
    pf.add(memo(W - 34, 0, 34, g.pfoot_h, '第 [Page#] 页 / 共 [TotalPages#] 页', size=bs, align='haRight'))
    p.add(head, hdr, md, f, pf)
    return report(name, [stack(p)])


# A third and a half of the 241 mm x 279.4 mm continuous form of dot-matrix
# printers, A4 for laser printers, and the 150 x 190 mm reference form.
THIRD = Geometry(241, 93, (8, 5, 8, 4), 14, 9, 5.0, 6, (28, 10), 10.0, True)
HALF = Geometry(241, 140, (8, 6, 8, 5), 16, 10, 6.0, 10, (34, 13), 13.0, True)
A4 = Geometry(210, 297, (12, 12, 12, 10), 18, 10.5, 8.0, 20, (40, 16), 18.0, True)
REFERENCE = Geometry(150, 190, (10, 10, 10, 10), 14, 9, 5.0, 15, (26, 10), 10.0, False, info_cols=2)

TEMPLATES = [
    ('三等分（固定行数）', lambda n: delivery(n, THIRD, True)),
    ('三等分（自适应行数）', lambda n: delivery(n, THIRD, False)),
    ('二等分（固定行数）', lambda n: delivery(n, HALF, True)),
    ('二等分（自适应行数）', lambda n: delivery(n, HALF, False)),
    ('A4纸张（固定行数）', lambda n: delivery(n, A4, True)),
    ('A4纸张（自适应行数）', lambda n: delivery(n, A4, False)),
    ('三等分无明细', lambda n: receipt(n, THIRD)),
    ('标准送货单（固定行数）', lambda n: delivery(n, REFERENCE, True)),
]


# Templates of their own kind live in sub-folders, so the list of delivery
# note templates does not offer them.
OTHER_TEMPLATES = [
    ('对账单', '客户对账单', lambda n: statement(n, A4)),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in TEMPLATES:
        with open(os.path.join(OUT, name + '.fr3'), 'w', encoding='utf-8') as f:
            f.write('<?xml version="1.0" encoding="utf-8"?>\n')
            f.write(make(name).xml())
    for folder, name, make in OTHER_TEMPLATES:
        os.makedirs(os.path.join(OUT, folder), exist_ok=True)
        with open(os.path.join(OUT, folder, name + '.fr3'), 'w', encoding='utf-8') as f:
            f.write('<?xml version="1.0" encoding="utf-8"?>\n')
            f.write(make(name).xml())


if __name__ == '__main__':
    main()
