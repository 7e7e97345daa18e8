// Draws the QR code of a second factor's key from the otpauth link beside it, with qrcode.js of
// this web root: nothing is fetched from elsewhere, and without scripts the key and link remain.
"use strict";
document.querySelectorAll(".qr[data-otpauth]").forEach(function (box) {
    if (typeof qrcode !== "function") return;
    var code = qrcode(0, "M");
    code.addData(box.getAttribute("data-otpauth"));
    code.make();
    box.innerHTML = code.createSvgTag({cellSize: 4, margin: 4, scalable: true});
});
