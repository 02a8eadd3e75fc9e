/*
 * Builds a shown delivery entry page with a customer name and one filled grid row, and gives tests
 * a way to press the add button and read the message label.
 */
#pragma once
#include "DeliveryEntryPage.h"
#include "ListGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// An entry page with a customer and one line filled in, as typed by hand
// before the user presses 新增.
struct FilledEntry {
    DeliveryEntryPage page;
    explicit FilledEntry(const QString &customer = QStringLiteral("回连五金"))
    {
        page.resize(1100, 700);
        page.show();
        page.prepare();
        customerBox()->setEditText(customer);
        ListGrid *g = page.lineGrid();
        g->setCell(1, 1, QStringLiteral("螺丝"));
        g->setCell(1, 2, QStringLiteral("个"));
        g->setCell(1, 3, QStringLiteral("4"));
        g->setCell(1, 4, QStringLiteral("2.50"));
    }
    QComboBox *customerBox() { return page.findChild<QComboBox *>(QStringLiteral("cbbCustomerName")); }
    QString message() { return page.findChild<QLabel *>(QStringLiteral("lblMsg"))->text(); }
    void pressAdd()
    {
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnOnlyAdd")), Qt::LeftButton);
        // Processing events lets the work started by the click finish before the test reads the
        // message.
        QCoreApplication::processEvents();
    }
};
