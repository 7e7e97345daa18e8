// Filters the administrator's lists (mailboxes, aliases) while the search text is typed.
//
// A search field names its table in data-filter; rows whose text does not hold the field's text,
// letter case aside, are hidden, when the table holds the whole list (data-whole). Without scripts,
// or for a list shown a page at a time, the field's form asks the server for the same rows.
document.addEventListener("DOMContentLoaded", function () {
    var fields = document.querySelectorAll("input[data-filter]");
    for (var i = 0; i < fields.length; i++) {
        var table = document.getElementById(fields[i].getAttribute("data-filter"));
        // A list shown a page at a time is searched by the server, which sees every row.
        if (table && table.hasAttribute("data-whole")) watch(fields[i], table);
    }

    function watch(field, table) {
        field.addEventListener("input", function () {
            var wanted = field.value.trim().toUpperCase();
            var rows = table.tBodies[0].rows;
            for (var r = 0; r < rows.length; r++) {
                var shown = wanted === "" || rows[r].textContent.toUpperCase().indexOf(wanted) >= 0;
                rows[r].hidden = !shown;
            }
        });
    }
});
