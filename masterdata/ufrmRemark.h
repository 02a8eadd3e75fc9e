#pragma once
#include "ufrmBaseForm.h"

// Stock remark texts offered by the product window and the note lines.
class TfrmRemark : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmRemark(QWidget *parent = nullptr);
};
