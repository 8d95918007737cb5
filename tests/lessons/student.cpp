/*
 * s1 is destroyed when test01 returns, before main constructs s2.
 */
#include <iostream>
#include "student.h"
using namespace std;

// 对象的生存期：局部对象在函数结束时析构
void test01(int n)
{
	Student s1;
	int count;
}

int main()
{
	test01(10);
	Student s2;

	system("pause");
	return 0;
}
