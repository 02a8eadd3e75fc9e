/*
 * Holds the program's user guide as two fixed HTML fragments, one Chinese and one English, and
 * hands out one of them by language name. guide is the only way out: it picks English for a
 * language named English or whose locale begins with "en", and Chinese for every other language.
 * The chosen bytes are converted from UTF-8 to a new QString on each call, and no state is kept
 * between calls.
 */
#include "HelpText.h"

#include "LanguageHelper.h"

namespace HelpText
{

namespace
{

// The Chinese guide, a raw string literal so its quotes and markup need no escaping, made of h3
// headings with ul lists and a closing p of keys. Being HTML markup, a literal '<' or '&' added
// here must be written as an entity. The bytes are read back with fromUtf8, so the non-ASCII text
// shows correctly only when the narrow literal is encoded as UTF-8. The text names the setting
// keys AutoBackupKeep, ScanAddsQuantity and CreditLimitRefuse and the default of 30 kept backups,
// matching BackupRotation::DefaultKeep; a change to any of these needs the same change here and in
// the English text.
const char *const Chinese = R"(
<h3>开单（【送货单编辑】）</h3>
<ul>
<li>登录后光标在“客户名称”：输入助记码或名称，联系人、电话、地址自动带出；Tab 依次到联系人、电话、地址、备注和明细。</li>
<li>在“名称及规格”中输入文字即出现产品列表：↑/↓ 选择，Enter 选定（数量 1、带出单价）并跳到数量，Esc 只关闭列表。Enter 逐格前进。</li>
<li>上次价格：在“打印设置”中勾选“按客户上次价格开单”后，选定产品时带出该客户上次的成交价，状态栏显示“上次价格 …（日期，单号）”，产品列表也多一列“上次价格”。</li>
<li><b>Ctrl+S</b> 新增（保存），<b>Ctrl+P</b> 新增并打印预览，<b>Ctrl+Enter</b> 执行高亮的按钮。</li>
<li>双击“送货单号”可修改编号规则。</li>
</ul>
<h3>修改送货单</h3>
<ul>
<li>管理员在【送货单记录】中双击一张单据，它回到【送货单编辑】，上方显示“正在修改：单号”。</li>
<li>改好后按【修改】保存到原单号；按【新增】则另存为一张新单（新单号、当前时间），原单不变，会先询问。</li>
<li>未保存的修改在关闭程序、清空或调出另一张单据前会询问是否放弃。</li>
</ul>
<h3>退货单</h3>
<ul>
<li>客户退回货物时开退货单：在单号旁按【退货】（或 Ctrl+T）切换，单号改用退货单的编号规则（默认前缀 TH，双击单号可设置），保存后下一张单据回到送货单。</li>
<li>退货单的金额按正数填写和打印，打印标题为“退货单”，大写金额前加“退货”；在对账单、应收余额和统计中按负数计算，抵减客户的应收。</li>
<li>退货不改变客户的“上次价格”。</li>
<li>【按原单退货】（或在【送货单记录】中右键选中的送货单）：选择原送货单，填写每种产品本次退回的数量。数量不能超过原单送货数量减去已退数量，超出时会指出是哪一行。</li>
</ul>
<h3>送货单记录（【送货单记录】）</h3>
<ul>
<li>可按全部、当天、当月查看，也可只看送货单或退货单（“单据类型”一列显示每张单据的类型）；选中后预览或打印，右键菜单还可把单据保存为图片或复制为图片。管理员可调出修改，也可删除。</li>
</ul>
<h3>打印与模板</h3>
<ul>
<li>“打印设置”：LOGO、二维码、收据标题、下方备注，默认纸张方向、份数和各联标签，以及开单选项。</li>
<li>纸张方向：模板按选择的方向转过来排版；转过来放不下的模板（如三等分、二等分这类宽幅模板选纵向时）按模板原方向打印，预览窗口下方会说明。宽幅模板请选“横向”。</li>
<li>“设计打印模板”：模板列表中可【新建】【另存为】【复制】【重命名】【删除】模板，双击打开模板设计器调整版式。</li>
<li>预览窗口可翻页、缩放、打印和导出 PDF；【保存图片】把每页存为 PNG 图片（文件名带单号），【复制图片】（Ctrl+C）把当前页复制到剪贴板，可直接粘贴到聊天窗口发给客户。</li>
</ul>
<h3>基础资料与导入</h3>
<ul>
<li>客户、产品、单位、备注在“基础资料”中维护，修改后开单页立即可用；“批量导入”可从 Excel（.xls/.xlsx）导入，模板在数据目录中。</li>
<li>“客户信息”“产品信息”的【导出Excel】按导入模板的格式保存列表中显示的行（查找框筛选后只导出筛选出的行）。在 Excel 或 WPS 中修改后再导入，选“更新已存在”即按名称更新已有的记录（名称本身不变），未改动的行保持原样；选“跳过已存在”则只增加新名称。</li>
<li>导入后【保存列表】保存的未导入行也是导入模板的格式，最后一列为原因；改正后可直接导入该文件。</li>
<li>产品可填“条码”（每个条码只能用于一个产品）。开单时在“名称及规格”中扫码或输入条码后回车，立即带出该产品，数量为 1，光标移到下一行等待下一次扫码；在“系统设置”中勾选“扫码重复商品时数量加1”（设置项 ScanAddsQuantity）后，再次扫到已在单上的产品改为该行数量加 1。产品选择列表也可按条码查找。</li>
<li>客户可填“信用额度”（不填为不限）。开单时应收余额加本单超过额度，提示栏显示超出的金额，保存时询问一次；在“系统设置”中勾选“超出信用额度时禁止保存”（设置项 CreditLimitRefuse）后超出额度的单据不能保存。对账单（屏幕、Excel 和打印）显示客户的信用额度。</li>
<li>产品可填“成本价”（可不填），只有管理员能看到和修改，也只有管理员能导入成本价（导入模板的最后一列）。保存送货单时，每行明细记下该产品当时的成本价，以后修改成本价不影响已保存的单据；管理员修改送货单时按当时的成本价重记。按原单退货的退货行沿用原单该行的成本价。成本价从不打印。</li>
<li>“系统设置”（菜单栏，打印设置旁）只有管理员可以修改。</li>
</ul>
<h3>统计</h3>
<ul>
<li>“单据统计”“销量统计”：选择日期、客户等条件后点击【统计】，可显示为列表或图表，列表可导出 Excel。</li>
<li>管理员在“销量统计”中还能看到每种产品的“成本”“毛利”（金额减成本）和“毛利率”（毛利除以金额），以及“毛利图表”；退货按负数抵减。没有成本价的明细不计入成本和毛利：全部明细都没有成本价的产品这三栏为空；部分明细没有成本价的产品以橙色显示，成本、毛利和毛利率只按有成本价的明细计算。普通用户看不到这些栏目，统计时也不读取成本。</li>
<li>“收款登记”“客户对账单”：记录收款，按月打印或导出对账单。对账单的本期单据分开统计送货单和退货单的张数。</li>
</ul>
<h3>备份与还原</h3>
<ul>
<li>每次退出程序（<b>Ctrl+Q</b> 或关闭窗口）自动备份一次，只保留最近的若干份（设置项 AutoBackupKeep，默认 30，0 为全部保留）；手动备份的文件不会被删除。</li>
<li>“备份数据”可随时手动备份；“还原数据”（仅管理员）从备份恢复，恢复前会先备份当前数据。</li>
</ul>
<h3>数据库连接</h3>
<ul>
<li>“系统功能 › 数据库连接”：默认使用本机数据文件；多台电脑共用时可连接 PostgreSQL 服务器，并可把本机数据上传到空的服务器数据库。更改后重新运行程序生效。</li>
</ul>
<h3>语言、文字与界面</h3>
<ul>
<li>“切换语言”：简体中文或 English，立即生效；语言文件在数据目录的 Language 文件夹中，可自行添加。</li>
<li>“自定义文字”：修改当前语言中任何文字的显示内容，双击默认文字可恢复。</li>
<li>“界面样式”：选择十种外观之一，或取消“美化界面”使用系统外观。</li>
</ul>
<h3>数据目录与搬迁</h3>
<ul>
<li>全部数据（数据库、设置、模板、语言文件、备份）在一个数据目录中。搬到另一台电脑：关闭程序，复制整个目录，再用 <b>kaidan --data-dir 目录</b> 启动（或设置环境变量 KAIDAN_DATA）。</li>
</ul>
<h3>用户与权限</h3>
<ul>
<li>普通用户：只能添加送货单，不能修改和删除。</li>
<li>管理员：管理用户帐号、还原数据库、添加、修改、删除送货单。首次登录用 admin（无密码），请尽快在“用户管理”中设置密码。</li>
</ul>
<h3>常用按键</h3>
<p>Ctrl+S 保存 · Ctrl+P 保存并预览 · Ctrl+T 送货/退货 · Ctrl+Enter 执行高亮按钮 · Enter 下一格 · Esc 关闭窗口 · Ctrl+Q 退出</p>
)";

// The English guide, with the same sections as the Chinese one in the same order, though not a
// line-for-line translation: several Chinese lists are merged into single items here. A few
// Chinese words stay as they are because they name printed text (退货单, 退货) or the language to
// choose (简体中文). The same rules hold as for the Chinese text: HTML entities for '<' or '&', UTF-8
// bytes for the non-ASCII words, and setting names and the default of 30 kept in step with the
// code and with the other guide.
const char *const English = R"(
<h3>Entering a note ([Delivery note])</h3>
<ul>
<li>After login the cursor is in the customer name. Type a customer's mnemonic code or name: contact, phone and address fill in. Tab moves on to contact, phone, address, remark and the lines.</li>
<li>Typing in the product cell opens a product list: Up/Down choose, Enter takes the product (quantity 1, its price) and moves to the quantity, Esc only closes the list. Enter moves from cell to cell.</li>
<li>Last price: with "price by the customer's last price" ticked in Print settings, choosing a product brings the price this customer last paid; the status line shows it with date and note number, and the product list gets a last-price column.</li>
<li><b>Ctrl+S</b> stores the note, <b>Ctrl+P</b> stores it and opens the print preview, <b>Ctrl+Enter</b> does what the highlighted button does.</li>
<li>Double-click the note number to change the numbering rules.</li>
</ul>
<h3>Changing a note</h3>
<ul>
<li>Administrators double-click a stored note: it comes back to the entry page, marked as being edited.</li>
<li>Modify stores it under its own number; Add stores a new copy (new number, current time) and leaves the old note as it was, after asking.</li>
<li>Unsaved changes are asked about before the program closes, the lines are cleared or another note is loaded.</li>
</ul>
<h3>Return notes</h3>
<ul>
<li>When a customer sends goods back, make a return note: press Return beside the number (or Ctrl+T). The number follows the return numbering rule (prefix TH unless you set another; double-click the number). After storing, the page is back to delivery notes.</li>
<li>A return's amounts are entered and printed positive, under the title 退货单, with 退货 before the capital words; statements, balances and statistics count it below zero, so it takes off what the customer owes.</li>
<li>A return does not change the customer's last price.</li>
<li>Return from a note (or right-click a delivery note in the stored notes): pick the note and the quantity of each product coming back. No more than was delivered less what came back already; a row over that is named.</li>
</ul>
<h3>Stored notes</h3>
<ul><li>Show all, today's or this month's notes, deliveries or returns only (the kind column tells them apart); preview or print the selected one, or from the right-click menu save it as pictures or copy it as a picture. Administrators may change and delete notes.</li></ul>
<h3>Printing and templates</h3>
<ul>
<li>Print settings: logo, QR code, title, bottom remark, default orientation, copies, copy labels and entry options.</li>
<li>Orientation: a form is laid out again on the sheet turned the chosen way; a form that does not fit turned (the wide three- and two-part forms upright) prints the way it was laid out, and the preview says so below the page. Choose Landscape for the wide forms.</li>
<li>Print templates: the template list offers New, Save as, Copy, Rename and Delete; double-click a template to shape it in the designer.</li>
<li>The preview pages through the note, zooms, prints and exports a PDF; [Save pictures] saves each page as a PNG named with the note number, and [Copy picture] (Ctrl+C) puts the current page on the clipboard to paste into a chat with the customer.</li>
</ul>
<h3>Master data and import</h3>
<ul><li>Customers, products, units and remarks; changes are offered on the entry page at once. Bulk import from Excel (.xls/.xlsx) with the templates in the data folder.</li>
<li>Export to Excel (customers, products) saves the rows in view in the import layout. Edit the file in Excel or WPS and import it with "Update existing": records found by name take the edited columns (the name stays), unchanged rows stay as they are; "Skip existing" only adds new names.</li>
<li>The rows an import refused save in the import layout too, with the reason in a last column: correct them and import that file.</li>
<li>Products may have a barcode (one product per barcode). Scanned or typed into a line's name with Enter, it takes the product at once with quantity 1 and moves to the next line; with "Scanning a product again adds 1" ticked in System settings (the setting ScanAddsQuantity) a product already on the note gets one more on its line instead. The product list finds barcodes too.</li>
<li>Customers may have a credit limit (empty for none). When the balance plus the note passes it, the entry page says by how much and storing asks once; with "Refuse notes past the credit limit" ticked in System settings (the setting CreditLimitRefuse) such a note is refused. The statement shows the limit, on screen, in Excel and on paper.</li>
<li>Products may have a cost price (optional), seen, changed and imported (the last column of the import layout) by administrators only. Each line of a stored note keeps its product's cost price of that moment, so a later change leaves stored notes alone; an administrator's change of a note takes the cost of then. A return made from a note keeps the cost of that note's line. The cost is never printed.</li>
<li>System settings (menu bar, beside Print settings) are for administrators only.</li></ul>
<h3>Statistics</h3>
<ul><li>Choose the conditions and press Count; show a list or a chart, export the list to Excel. Receipts and monthly customer statements as well; a statement counts deliveries and returns apart.</li>
<li>Administrators also see cost, gross profit (amount less cost) and margin (profit over amount) per product in the sales statistics, and a profit chart; returns take off. Lines without a cost price count in neither: a product none of whose lines has one shows these columns empty; a product only some of whose lines have one shows them in orange, worked out from those lines only. Ordinary users see none of it, and their statistics do not read the cost.</li></ul>
<h3>Backup and restore</h3>
<ul><li>Every exit (<b>Ctrl+Q</b> or closing the window) makes a backup; only the newest ones are kept (setting AutoBackupKeep, default 30, 0 keeps all); backups made by hand are never deleted. Administrators restore a backup; the current data is backed up first.</li></ul>
<h3>Database connection</h3>
<ul><li>System › Database connection: the local data file by default; shops with several PCs connect to a PostgreSQL server and can upload this PC's data to an empty server database. A change takes effect after a restart.</li></ul>
<h3>Language, wording and looks</h3>
<ul>
<li>Language: 简体中文 or English, at once; the language files are in the Language folder of the data folder, and you may add your own.</li>
<li>Custom text: reword any text of the language in use; double-click the default text to restore it.</li>
<li>Looks: one of ten looks, or untick the styled look for the system's own.</li>
</ul>
<h3>Data folder and moving</h3>
<ul><li>All data (database, settings, templates, language files, backups) lives in one data folder. To move to another PC, close the program, copy the whole folder and start with <b>kaidan --data-dir FOLDER</b> (or set KAIDAN_DATA).</li></ul>
<h3>Users</h3>
<ul><li>Users may only add notes. Administrators manage accounts, restore backups and add, change and delete notes. The first login is admin with no password: set one in User accounts.</li></ul>
<h3>Keys</h3>
<p>Ctrl+S store · Ctrl+P store and preview · Ctrl+T delivery/return · Ctrl+Enter highlighted button · Enter next cell · Esc close window · Ctrl+Q exit</p>
)";

} // namespace

// Two tests decide the language. The name itself is compared case-insensitively, so "english" or
// "ENGLISH" match. Otherwise LanguageHelper::LocaleOf is asked, and its text must begin with
// lowercase "en", so "en_GB" matches while "EN_US" does not. Every language failing both,
// including any third language added later, gets the Chinese guide, since only two texts exist.
QString guide(const QString &language)
{
    // Any language file that says it is English (its locale), not only the shipped one.
    const bool english = language.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0 ||
                         LanguageHelper::LocaleOf(language).startsWith(QLatin1String("en"));
    // A new QString is built from the literal on each call; nothing is cached.
    return QString::fromUtf8(english ? English : Chinese);
}

} // namespace HelpText
