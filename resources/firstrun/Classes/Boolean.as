intrinsic class Boolean
{
	function Boolean(value);
	function toString():String;
	function valueOf():Boolean;
}
