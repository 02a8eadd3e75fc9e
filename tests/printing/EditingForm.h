#pragma once
// Kept out of the test source: moc does not read raw string literals.
#include <QByteArray>
#include <QString>

// A small form with known places: a title band with two texts and a rule,
// one detail row and a footer; plus what this program does not know (a
// data page, an attribute, an element inside a band) that must survive.
inline QByteArray formXml(bool fixedRows = false)
{
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0" ScriptText.Text="begin end.">
  <TfrxDataPage Name="Data" Height="1000" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="200" PaperHeight="150" Orientation="poPortrait" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Left="0" Top="0" Width="680.31" Height="120">
      <TfrxMemoView Name="memTitle" Left="20" Top="20" Width="150" Height="20" TagStr="keep me" Text="[frxDsMain.&#34;CustomerName&#34;]"/>
      <TfrxMemoView Name="memNo" Left="250" Top="60" Width="100" Height="20" Text="NO.[frxDsMain.&#34;DeliveryNO&#34;]"/>
      <TfrxLineView Name="linTop" Left="20" Top="100" Width="300" Height="0"/>
      <TfrxCrossView Name="Cross1" Left="0" Top="0"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Left="0" Top="140" Width="680.31" Height="30" DataSetName="frxDsDetail" FixedRows="%1" PageMaxRow="5">
      <TfrxMemoView Name="memProduct" Left="0" Top="4" Width="200" Height="20" Text="[frxDsDetail.&#34;Product&#34;]"/>
    </TfrxMasterData>
    <TfrxFooter Name="Footer1" Left="0" Top="200" Width="680.31" Height="60">
      <TfrxMemoView Name="memTotal" Left="20" Top="10" Width="150" Height="20" Text="[frxDsMain.&#34;TotalMoney&#34;]"/>
    </TfrxFooter>
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(fixedRows ? QStringLiteral("True") : QStringLiteral("False"))
        .toUtf8();
}

