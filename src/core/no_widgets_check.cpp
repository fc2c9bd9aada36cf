// Links a whole library, with the layers below it, on its own against Qt Core and Gui only: a
// file there that uses a widget, or calls into a layer above, fails here with an undefined
// reference.
int main()
{
    return 0;
}
