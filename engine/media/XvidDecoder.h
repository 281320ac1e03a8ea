#pragma once
// MPEG-4 (Xvid) decoder of the call picture, 320 x 240, 24-bit BGR out.
#include <QByteArray>
#include <QImage>

class TXvidDecoder {
public:
    TXvidDecoder();
    ~TXvidDecoder();
    TXvidDecoder(const TXvidDecoder&) = delete;
    TXvidDecoder& operator=(const TXvidDecoder&) = delete;

    // Decodes one whole encoded frame. Returns the bytes the decoder used
    // (0 or less: nothing decoded) and the picture in *picture.
    int Decode(const QByteArray& frame, QImage* picture);

private:
    void* fHandle = nullptr;
};
