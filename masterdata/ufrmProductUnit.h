#pragma once
#include "ufrmBaseForm.h"

// The product unit list (箱, 个, kg …) offered by the product window and the
// delivery note lines.
class TfrmProductUnit : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmProductUnit(QWidget *parent = nullptr);
};
