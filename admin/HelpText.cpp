#include "HelpText.h"

namespace HelpText
{

namespace
{

const char *const Chinese = R"(
<h3>开单（【送货单编辑】）</h3>
<ul>
<li>在“客户名称”输入助记码或名称，联系人、电话、地址自动带出；Tab 依次到联系人、电话、地址、备注和明细。</li>
<li>在“名称及规格”中输入文字即出现产品列表：↑/↓ 选择，Enter 选定（数量 1、带出单价）并跳到数量，Esc 关闭列表。Enter 逐格前进。</li>
<li><b>Ctrl+S</b> 新增（保存），<b>Ctrl+P</b> 新增并打印预览，<b>Ctrl+Enter</b> 执行高亮的按钮。</li>
<li>双击“送货单号”可修改编号规则。</li>
</ul>
<h3>送货单记录（【送货单记录】）</h3>
<ul>
<li>可按全部、当天、当月查看；选中后预览或打印。管理员双击可调出修改，也可删除。</li>
</ul>
<h3>打印与模板</h3>
<ul>
<li>“打印设置”：LOGO、二维码、收据标题、下方备注，默认纸张方向、份数和各联标签。</li>
<li>“设计打印模板”：打开模板设计器，调整送货单的版式；可新建、复制模板。</li>
</ul>
<h3>基础资料与导入</h3>
<ul>
<li>客户、产品、单位、备注在“基础资料”中维护；“批量导入”可从 Excel（.xls/.xlsx）导入，模板在数据目录中。</li>
</ul>
<h3>统计</h3>
<ul>
<li>“单据统计”“销量统计”：选择日期、客户等条件后点击【统计】，可显示为列表或图表，列表可导出 Excel。</li>
<li>“收款登记”“客户对账单”：记录收款，按月打印或导出对账单。</li>
</ul>
<h3>备份与还原</h3>
<ul>
<li>每次退出程序（<b>Ctrl+Q</b> 或关闭窗口）自动备份一次，只保留最近的若干份（设置项 AutoBackupKeep，默认 30，0 为全部保留）；手动备份的文件不会被删除。</li>
<li>“备份数据”可随时手动备份；“还原数据”（仅管理员）从备份恢复，恢复前会先备份当前数据。</li>
</ul>
<h3>用户与权限</h3>
<ul>
<li>普通用户：只能添加送货单，不能修改和删除。</li>
<li>管理员：管理用户帐号、还原数据库、添加、修改、删除送货单。首次登录用 admin（无密码），请尽快在“用户管理”中设置密码。</li>
</ul>
<h3>常用按键</h3>
<p>Ctrl+S 保存 · Ctrl+P 保存并预览 · Ctrl+Enter 执行高亮按钮 · Enter 下一格 · Esc 关闭窗口 · Ctrl+Q 退出</p>
)";

const char *const English = R"(
<h3>Entering a note ([Delivery note])</h3>
<ul>
<li>Type a customer's mnemonic code or name: contact, phone and address fill in. Tab moves on to contact, phone, address, remark and the lines.</li>
<li>Typing in the product cell opens a product list: Up/Down choose, Enter takes the product (quantity 1, its price) and moves to the quantity, Esc closes the list. Enter moves from cell to cell.</li>
<li><b>Ctrl+S</b> stores the note, <b>Ctrl+P</b> stores it and opens the print preview, <b>Ctrl+Enter</b> does what the highlighted button does.</li>
<li>Double-click the note number to change the numbering rules.</li>
</ul>
<h3>Stored notes</h3>
<ul><li>Show all, today's or this month's notes; preview or print the selected one. Administrators double-click a note to change it, and may delete notes.</li></ul>
<h3>Printing and templates</h3>
<ul><li>Print settings: logo, QR code, title, bottom remark, default orientation, copies and copy labels. The template designer shapes the printed note.</li></ul>
<h3>Master data and import</h3>
<ul><li>Customers, products, units and remarks; bulk import from Excel (.xls/.xlsx) with the templates in the data folder.</li></ul>
<h3>Statistics</h3>
<ul><li>Choose the conditions and press Statistics; show a list or a chart, export the list to Excel. Receipts and monthly customer statements as well.</li></ul>
<h3>Backup and restore</h3>
<ul><li>Every exit (<b>Ctrl+Q</b> or closing the window) makes a backup; only the newest ones are kept (setting AutoBackupKeep, default 30, 0 keeps all); backups made by hand are never deleted. Administrators restore a backup; the current data is backed up first.</li></ul>
<h3>Users</h3>
<ul><li>Users may only add notes. Administrators manage accounts, restore backups and add, change and delete notes. The first login is admin with no password: set one in User accounts.</li></ul>
<h3>Keys</h3>
<p>Ctrl+S store · Ctrl+P store and preview · Ctrl+Enter highlighted button · Enter next cell · Esc close window · Ctrl+Q exit</p>
)";

} // namespace

QString guide(const QString &language)
{
    return QString::fromUtf8(language.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0 ? English : Chinese);
}

} // namespace HelpText
