// Collects what the tests print and their exit status for the browser test to read.
'use strict';
var Module = {
    print: (line) => { document.getElementById('output').textContent += line + '\n'; },
    printErr: (line) => { document.getElementById('output').textContent += line + '\n'; },
    onExit: (status) => { window.testStatus = status; },
};
