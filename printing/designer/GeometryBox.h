#pragma once
#include <QGroupBox>
#include <QLineEdit>

class QDoubleSpinBox;

namespace Designer
{

// Name, position and size of an object, edited in millimetres.
class GeometryBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit GeometryBox(QWidget *parent = nullptr);

    // A line may have no width or no height; call before setValues.
    void allowFlat();
    void setValues(const QString &name, const QRectF &geometryPx);
    QString name() const { return m_name->text().trimmed(); }
    QRectF geometry() const; // pixels, as the template stores them

    QLineEdit *nameEdit() const { return m_name; }

private:
    QLineEdit *m_name;
    QDoubleSpinBox *m_left, *m_top, *m_width, *m_height;
    QRectF m_original; // kept exact where the user changed nothing
};

} // namespace Designer
