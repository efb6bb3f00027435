#pragma once

// Drives a serial line through the three calls of the pole display's port library: open by port
// number, send bytes, close. The speed value is a tenth of the line speed (960 is 9600 baud),
// always 8 data bits, no parity, one stop bit. UI thread only; send errors are not reported.

#include <QString>

#include <functional>
#include <memory>

class QSerialPort;

class ComPort
{
public:
    // Gives the device of a port number; without one, port n is /dev/ttyS(n-1).
    using DeviceResolver = std::function<QString(int portNumber)>;

    explicit ComPort(DeviceResolver resolver = {});
    ~ComPort();
    ComPort(const ComPort &) = delete;
    ComPort &operator=(const ComPort &) = delete;

    // True when the line is open with the given speed. An open line is closed first.
    bool com_init(int portNumber, int speed);
    // Does nothing when the line is not open.
    void com_send(const char *bytes, int length);
    void com_rest();

private:
    QString deviceOf(int portNumber) const;

    DeviceResolver m_resolver;
    std::unique_ptr<QSerialPort> m_port;
};
