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

# Column sets: (heading, field or None, width share, alignment, format)
COLUMNS = [
    ('序号', 'index', 0.05, 'haCenter', None),
    ('名称及规格', 'Product', 0.34, 'haLeft', None),
    ('单位', 'ProUnit', 0.07, 'haCenter', None),
    ('数量', 'Num', 0.09, 'haRight', None),
    ('单价', 'Price', 0.11, 'haRight', MONEY),
    ('金额', 'SubTotal', 0.13, 'haRight', MONEY),
    ('备注', 'Remark', 0.21, 'haLeft', None),
]


def col_edges(width):
    xs, x = [], 0.0
    for i, c in enumerate(COLUMNS):
        w = round(width * c[2], 1) if i < len(COLUMNS) - 1 else round(width - x, 1)
        xs.append((x, w))
        x += w
    return xs


class Geometry:
    def __init__(self, paper_w, paper_h, margins, title_size, body, row_h, rows, head_h, info_h, qr, logo,
                 foot_h, pfoot_h):
        self.paper_w, self.paper_h = paper_w, paper_h
        self.l, self.t, self.r, self.b = margins
        self.W = paper_w - self.l - self.r
        self.caption_w = 6.0
        self.table_w = self.W - self.caption_w - 1.0
        self.title_size, self.body, self.row_h, self.rows = title_size, body, row_h, rows
        self.head_h, self.info_h, self.qr, self.logo = head_h, info_h, qr, logo
        self.foot_h, self.pfoot_h = foot_h, pfoot_h


def page_el(g, name):
    return El('TfrxReportPage', Name='Page1', PaperWidth=g.paper_w, PaperHeight=g.paper_h, Orientation='poPortrait',
              LeftMargin=g.l, RightMargin=g.r, TopMargin=g.t, BottomMargin=g.b)


def caption_header(g):
    # The copy caption stands upright down the right edge of every page,
    # one character per line, as on carbon-copy forms.
    h = min(40.0, g.paper_h - g.t - g.b - 10)
    return memo(g.W - g.caption_w, 8, g.caption_w, h, '①存根联', size=g.body, bold=True, align='haCenter',
                valign='vaTop', wrap=True, name='mmLian')


def title_band(g, receipt=False):
    W = g.table_w
    # A page header, so every page of a long note carries its number and customer.
    b = band('TfrxPageHeader', 'PageHeader1', 0, g.head_h, g.W)
    lw, lh = g.logo
    b.add(picture('PicLogo', 0, 0, lw, lh))
    qs = g.qr
    b.add(picture('picQRCode', W - qs, 0, qs, qs))
    tsz = g.title_size
    th = tsz * 0.42 + 1.5
    b.add(memo(lw + 2, 0, W - lw - qs - 4, th, S('DeliveryTitle'), size=tsz, bold=True, align='haCenter'))
    sub = '收  款  收  据' if receipt else '送  货  单'
    sh = g.body * 0.4 + 2.5
    b.add(memo(W / 2 - 30, th, 60, sh, sub, size=g.body + 2, bold=True, align='haCenter'))
    b.add(line(W / 2 - 16, th + sh - 0.4, 32, 0, 1))
    b.add(memo(W - qs - 62, th, 60, sh, 'NO. ' + M('DeliveryNO'), size=g.body + 1, bold=True, align='haRight',
               color=RED))
    y = g.head_h - 2 * g.info_h
    ih, bs = g.info_h, g.body
    w3 = W / 3
    b.add(memo(0, y, w3 * 1.25, ih, '客户名称：' + M('CustomerName'), size=bs))
    b.add(memo(w3 * 1.25, y, w3 * 1.05, ih, '联系人：' + M('CustomerRealName') + '  ' + M('CustomerPhone'), size=bs))
    b.add(memo(W - w3 * 0.7, y, w3 * 0.7, ih, '日期：' + M('DeliveryDate'), size=bs, align='haRight',
               fmtkind=DATE[0], fmtstr=DATE[1]))
    b.add(memo(0, y + ih, W, ih, '送货地址：' + M('CustomerAddress'), size=bs))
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
        md.add(memo(x, 0, w, g.row_h, D(c[1]), size=g.body, align=c[3], frame=15, wrap=c[1] in ('Product', 'Remark'),
                    fmtkind=kind, fmtstr=fs))
    out = [hdr, md]
    if fixed:
        ch = band('TfrxChild', 'Child1', 0, g.row_h, g.W)
        for (x, w), c in zip(cols, COLUMNS):
            ch.add(memo(x, 0, w, g.row_h, '', size=g.body, frame=15))
        out.append(ch)
    return out


def sign_row(g, y, h, labels=('送货人签字：', '客户签收（盖章）：')):
    W, bs = g.table_w, g.body
    items = []
    q = W / 3
    cw = bs * 0.37          # millimetres per CJK character at this size
    items.append(memo(0, y, q, h, '制单人：' + M('CreateRealName'), size=bs, valign='vaBottom'))
    for i, label in enumerate(labels):
        x = q * (i + 1)
        lw = len(label) * cw + 1
        items.append(memo(x, y, lw, h, label, size=bs, valign='vaBottom'))
        items.append(line(x + lw, y + h - 0.8, q - lw - 4))
    return items


def footer_band(g):
    W, rh, bs = g.table_w, g.row_h, g.body
    cols = col_edges(W)
    f = band('TfrxFooter', 'Footer1', 0, g.foot_h, g.W)
    left_w = cols[5][0]          # up to the amount column
    f.add(memo(0, 0, 28, rh, '合计金额（大写）', size=bs, bold=True, align='haCenter', frame=15))
    f.add(memo(28, 0, left_w - 28, rh, M('TotalMoneyBig'), size=bs, bold=True, frame=15))
    f.add(memo(left_w, 0, W - left_w, rh, '￥' + M('TotalMoney'), size=bs, bold=True, align='haLeft', frame=15,
               fmtkind=MONEY[0], fmtstr=MONEY[1]))
    f.add(memo(0, rh, W, rh, '备注：' + M('Remark'), size=bs, frame=15, wrap=True))
    f.add(*sign_row(g, 2 * rh, g.foot_h - 2 * rh))
    return f


def page_footer(g):
    pf = band('TfrxPageFooter', 'PageFooter1', 0, g.pfoot_h, g.W)
    pf.add(memo(0, 0, g.table_w - 32, g.pfoot_h, S('BottomRemark'), size=g.body - 1, wrap=True, valign='vaCenter'))
    pf.add(memo(g.table_w - 32, 0, 32, g.pfoot_h, '第 [Page#] 页 / 共 [TotalPages#] 页', size=g.body - 1,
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


def delivery(name, g, fixed):
    _n.clear()
    p = page_el(g, name)
    p.add(title_band(g).add(caption_header(g)), *table_bands(g, fixed), footer_band(g), page_footer(g))
    return report(name, [stack(p)])


def receipt(name, g):
    _n.clear()
    p = page_el(g, name)
    W, bs, rh = g.table_w, g.body, 8.0
    body = band('TfrxReportSummary', 'ReportSummary1', 0, 4 * rh + 2, g.W)
    body.add(memo(0, 0, 30, rh, '今收到', size=bs + 1, align='haCenter', frame=15))
    body.add(memo(30, 0, W - 30, rh, M('CustomerName') + '  交来货款', size=bs + 1, frame=15))
    body.add(memo(0, rh, 30, rh, '金额（大写）', size=bs + 1, align='haCenter', frame=15))
    body.add(memo(30, rh, W - 90, rh, M('TotalMoneyBig'), size=bs + 2, bold=True, frame=15))
    body.add(memo(W - 60, rh, 60, rh, '￥' + M('TotalMoney'), size=bs + 2, bold=True, frame=15,
                  fmtkind=MONEY[0], fmtstr=MONEY[1]))
    body.add(memo(0, 2 * rh, 30, rh, '备注', size=bs + 1, align='haCenter', frame=15))
    body.add(memo(30, 2 * rh, W - 30, rh, M('Remark'), size=bs, frame=15, wrap=True))
    body.add(*sign_row(g, 3 * rh, rh + 2, ('收款人：', '交款人：')))
    p.add(title_band(g, receipt=True).add(caption_header(g)), body, page_footer(g))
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
    f.add(memo(W - 50, rh, 50, rh, '￥' + M('ClosingBalance'), size=bs + 1, bold=True, frame=15))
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
# printers, and A4 for laser printers.
THIRD = Geometry(241, 93, (8, 5, 8, 4), 14, 9, 5.5, 6, 23.0, 5.0, 13.0, (28, 11), 17.0, 4.5)
HALF = Geometry(241, 140, (8, 6, 8, 5), 16, 10, 6.5, 10, 28.0, 6.0, 16.0, (34, 13), 20.0, 5.5)
A4 = Geometry(210, 297, (12, 12, 12, 10), 18, 10.5, 8.5, 20, 36.0, 7.0, 20.0, (40, 16), 26.0, 7.0)

TEMPLATES = [
    ('三等分（固定行数）', lambda n: delivery(n, THIRD, True)),
    ('三等分（自适应行数）', lambda n: delivery(n, THIRD, False)),
    ('二等分（固定行数）', lambda n: delivery(n, HALF, True)),
    ('二等分（自适应行数）', lambda n: delivery(n, HALF, False)),
    ('A4纸张（固定行数）', lambda n: delivery(n, A4, True)),
    ('A4纸张（自适应行数）', lambda n: delivery(n, A4, False)),
    ('三等分无明细', lambda n: receipt(n, THIRD)),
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
