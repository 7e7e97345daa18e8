// Asks before a page with a changed form is left without saving it: another link, the browser's
// Back, closing the tab. The forms that hold what people type carry data-unsaved-warning; sending
// the form itself never asks. Without scripts the page is left as it always was.
(function () {
    var changed = false;
    document.addEventListener("input", function (event) {
        if (event.target.form && event.target.form.hasAttribute("data-unsaved-warning")) changed = true;
    });
    document.addEventListener("change", function (event) {
        if (event.target.form && event.target.form.hasAttribute("data-unsaved-warning")) changed = true;
    });
    document.addEventListener("reset", function (event) {
        if (event.target.hasAttribute("data-unsaved-warning")) changed = false;
    });
    // A submit the confirmation of confirm.js cancelled leaves the changes standing.
    document.addEventListener("submit", function (event) {
        if (!event.defaultPrevented) changed = false;
    });
    window.addEventListener("beforeunload", function (event) {
        if (!changed) return;
        event.preventDefault();
        event.returnValue = "";
    });
})();
