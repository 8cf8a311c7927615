/*
 * Presents a dock tab through Qt properties: the key and caption are fixed at construction, while
 * the dock view model pushes in the count and active flag.
 */
#pragma once

#include <QObject>
#include <QString>

namespace ondel::app {

// One tab of the bottom dock: its key, caption, count and whether it is the active one.
class DockTabViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString key READ Key CONSTANT FINAL)
    Q_PROPERTY(QString label READ Label CONSTANT FINAL)
    Q_PROPERTY(int number READ Number WRITE SetNumber NOTIFY NumberChanged FINAL)
    Q_PROPERTY(bool isOn READ IsOn WRITE SetIsOn NOTIFY IsOnChanged FINAL)
    Q_PROPERTY(QString labelText READ LabelText NOTIFY LabelTextChanged FINAL)
public:
    explicit DockTabViewModel(const QString& key, QObject* parent = nullptr);

    QString Key() const { return _key; }
    QString Label() const { return _label; }
    int Number() const { return _number; }
    void SetNumber(int value);
    bool IsOn() const { return _isOn; }
    void SetIsOn(bool value);
    QString LabelText() const;

signals:
    void NumberChanged();
    void IsOnChanged();
    // The caption text has no field of its own; a new count is the only thing that can alter it,
    // so SetNumber raises this.
    void LabelTextChanged();

private:
    QString _key;
    QString _label;
    int _number = 0;
    bool _isOn = false;
};

}  // namespace ondel::app
