// Asks before a form does what cannot be taken back: shutting Corvane down, restarting it or
// putting it offline, deleting messages.
//
// The question is the data-confirm of the button that sent the form, or of the chosen option of one
// of its lists. Without scripts the forms are sent as they are, without the question.
document.addEventListener("submit", function (event) {
    var question = questionOf(event.target, event.submitter);
    if (question !== null && !window.confirm(question)) event.preventDefault();
});

function questionOf(form, submitter) {
    if (submitter && submitter.hasAttribute("data-confirm")) return submitter.getAttribute("data-confirm");
    var lists = form.querySelectorAll("select");
    for (var i = 0; i < lists.length; i++) {
        var chosen = lists[i].options[lists[i].selectedIndex];
        if (chosen && chosen.hasAttribute("data-confirm")) return chosen.getAttribute("data-confirm");
    }
    return null;
}
