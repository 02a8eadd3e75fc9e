#pragma once
// Workbooks written by Python libraries (xlwt for old .xls files, openpyxl
// and zipfile for .xlsx), the way other programs hand them to a shop.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace PyFixture
{

// Runs a script with the given arguments; false (with its error output in
// *error) when it fails or Python is missing.
inline bool run(const QString &script, const QStringList &args, QString *error = nullptr)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    const bool ok = py.waitForFinished(60000) && py.exitStatus() == QProcess::NormalExit && py.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromUtf8(py.readAllStandardError());
    return ok;
}

// Start of an xlwt script. xlwt stores no result with a formula, so its
// FORMULA record is taken over to store the result Excel would have cached:
//   number(r, c, v, style)  a number (style: an xlwt.easyxf, for dates)
//   text(r, c, v)           a text, in the STRING record that follows
//   boolean(r, c, v), error(r, c, code)
//   lost(r, c)              says "text" but the STRING record is missing
// Then `ws` is the first sheet, `wb` the workbook, and wb.save(sys.argv[1])
// saves; `filepass()` marks the workbook as encrypted.
inline QString xlwtPrelude()
{
    return QString::fromUtf8(R"(
import sys, struct, datetime, xlwt
from xlwt import BIFFRecords
R = {}
def _init(self, row, col, xf_index, rpn, calc_flags=0):
    res, extra = R.get((row, col), (0xFFFF000000000003, b''))
    self._rec_data = struct.pack('<3HQHL', row, col, xf_index, res, calc_flags & 3, 0) + rpn
    self._extra = extra
BIFFRecords.FormulaRecord.__init__ = _init
BIFFRecords.FormulaRecord.get = lambda self: BIFFRecords.BiffRecord.get(self) + self._extra
def rec(rid, data):
    return struct.pack('<HH', rid, len(data)) + data
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('s')
def _formula(r, c, res, extra=b'', *style):
    R[(r, c)] = (res, extra)
    ws.write(r, c, xlwt.Formula('1+1'), *style)
def number(r, c, v, *style):
    _formula(r, c, struct.unpack('<Q', struct.pack('<d', v))[0], b'', *style)
def text(r, c, v):
    _formula(r, c, 0xFFFF000000000000, rec(0x0207, struct.pack('<HB', len(v), 1) + v.encode('utf-16-le')))
def boolean(r, c, v):
    _formula(r, c, 0xFFFF000000000001 | (int(v) << 16))
def error(r, c, code):
    _formula(r, c, 0xFFFF000000000002 | (code << 16))
def lost(r, c):
    _formula(r, c, 0xFFFF000000000000)
def filepass():
    old = xlwt.Workbook._Workbook__password_rec
    xlwt.Workbook._Workbook__password_rec = lambda self: old(self) + rec(0x002F, struct.pack('<HHH', 1, 1, 1) + bytes(48))
)");
}

// An .xlsx of one sheet (A1 and B1 shared strings, B1 being number argv[3]),
// argv[4] rows holding only a cell in column XA, and a strings part of
// argv[2] one-letter strings followed by "末尾": the shape of a zip bomb.
// (No "//" in here: moc would take it for a comment inside the raw string.)
inline QString bombScript()
{
    return QString::fromUtf8(R"(
import sys, zipfile
n, used, far = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
ns = ' xmlns="urn:sheet"'
z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)
z.writestr('xl/workbook.xml', '<workbook' + ns + ' xmlns:r="urn:rel">'
           '<sheets><sheet name="s" sheetId="1" r:id="rId1"/></sheets></workbook>')
z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="urn:rels">'
           '<Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
rows = '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>%d</v></c></row>' % used
rows += ''.join('<row r="%d"><c r="XA%d"><v>1</v></c></row>' % (i, i) for i in range(2, far + 2))
z.writestr('xl/worksheets/sheet1.xml', '<worksheet' + ns + '><sheetData>' + rows + '</sheetData></worksheet>')
z.writestr('xl/sharedStrings.xml', '<sst' + ns + '>' + '<si><t>a</t></si>' * n + '<si><t>末尾</t></si></sst>')
z.close()
)");
}

} // namespace PyFixture
