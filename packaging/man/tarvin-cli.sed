# Tidies the page help2man makes of tarvin-cli --help.
# Each command's example a paragraph of its own, not the end of the one before.
/^Example: /i .IP
# A synopsis the help wraps onto a second line ("[--columns N]") stays one paragraph: the page fills its
# lines anyway.
/^\.IP$/{
N
s/^\.IP\n\[/[/
}
