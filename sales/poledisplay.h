#pragma once

// The customer pole display beside the counter. Type 0 is no display, type 1 goes through
// ComPort, type 2 is a serial device written directly. The sale screen owns one, opens it when
// it is shown and closes it when it closes; every command in between goes to that open line.
// Stored speeds are a tenth of the line speed (240 is 2400 baud). UI thread only.

#include "core/result.h"
#include "sales/comport.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QSerialPort;

class PoleDisplay
{
public:
    // The kinds of command; the number is the one the callers pass.
    static constexpr int Initialise = 0;
    static constexpr int Clear = 1;
    static constexpr int UnitPrice = 2;     // the unit price of the line just added, "0.00"
    static constexpr int Total = 3;         // the bill total at checkout
    static constexpr int Change = 4;        // Enter pressed in the tendered box
    static constexpr int ConfirmChange = 5; // the tender confirmed

    // The resolver tells type 1's ComPort which device a port number is.
    explicit PoleDisplay(ComPort::DeviceResolver comDevice = {});
    ~PoleDisplay();
    PoleDisplay(const PoleDisplay &) = delete;
    PoleDisplay &operator=(const PoleDisplay &) = delete;

    // A display already open is closed first. Type 0, or a type this program does not know,
    // opens nothing and succeeds. A failure's text is the message for the user; the display then
    // stays silent until it is opened again.
    Status OpenDisplay(int type, const QString &port, int boshBote, int lanPosBote);
    void CloseDisplay();
    // Sends the bytes of commandBytes(type, kind, text) when the display is ready.
    void ShowOnDisplay(int kind, const QString &text);
    bool DisplayReady() const { return m_ready; }

    // Everything one ShowOnDisplay sends: clear, then for kinds 2 to 5 the type's lamp and
    // ESC "QA" + text (GBK) + CR; kind 0 initialises, kind 1 only clears, other kinds send the
    // clear alone. Empty for a type that has no display.
    static QByteArray commandBytes(int type, int kind, const QString &text);
    // Type 1's port number of a port name: "COM2" to "COM4" are 2 to 4, anything else is 1.
    static int portNumber(const QString &port);
    // Type 2's device of a port name: "COM1" to "COM4" are /dev/ttyS0 to /dev/ttyS3; anything
    // else is the device's path (a bare name such as "ttyUSB0" is looked up in /dev).
    static QString deviceName(const QString &port);

private:
    void send(const QByteArray &bytes);

    int m_type = 0;
    bool m_ready = false;
    ComPort m_comPort;
    std::unique_ptr<QSerialPort> m_serial;
};
